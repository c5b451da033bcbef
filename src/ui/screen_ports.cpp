#include "ui/screen_ports.h"

namespace doveded {

std::shared_ptr<DovededAudioPlayer> NotePlayerBank::playerFor(const std::string& soundID) {
    auto& player = players_[soundID];
    if (!player) player = DovededAudioPlayer::create(soundID, context_);
    return player;
}

void NotePlayerBank::clearPlayers() {
    for (auto& [id, player] : players_) player->clearPlayers();
}

}  // namespace doveded
