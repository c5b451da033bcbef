/*
 * Supplies note players by forwarding each sound identifier to the hub.
 */
#include "ui/screen_ports.h"

#include "store/doveded_shared_data.h"

namespace doveded {

std::shared_ptr<DovededAudioPlayer> HubNotePlayers::playerFor(const std::string& soundID) {
    return hub_.notePlayer(soundID);
}

}  // namespace doveded
