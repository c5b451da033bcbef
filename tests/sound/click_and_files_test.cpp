/*
 * Tests click sounds played through a shared ClickKit with one volume for every SoundPlayer, WAV
 * writing and reading, and the order in which a SoundFont file is looked for. The click tests
 * render the kit's mono output and compare RMS levels, rendering two seconds after each click so
 * the next measurement starts from silence. The WAV tests build files byte by byte with
 * little-endian helpers, so each header field can be set or broken on its own. The SoundFont tests
 * work in a temporary folder with DOVEDED_SOUNDFONT cleared and later restored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sound/sound_font.h"
#include "sound/sound_player.h"
#include "sound/wav_file.h"
#include "sound_test_support.h"

namespace doveded {
namespace {

using testing::rms;

// --- click sounds

struct ClickTest : ::testing::Test {
    SoundEngineConfig config = testing::offlineSoundConfig();
    std::shared_ptr<ClickKit> kit = std::make_shared<ClickKit>(config);
    // The volume is shared by every SoundPlayer, so it is put back to 0.5, the value
    // OneVolumeForAllClicks expects at its start.
    void TearDown() override { SoundPlayer::setVolume(0.5f); }
};

TEST_F(ClickTest, EveryClickSoundsFromThePercussionKit) {
    for (const char* name : {"WoodBlock", "Kick", "HiHat", "Bongo", "Snare"}) {
        SCOPED_TRACE(name);
        SoundPlayer click(name, kit);
        EXPECT_TRUE(click.hasPlayer());
        // 4410 frames is a tenth of a second at 44100 Hz: nothing sounds before play().
        EXPECT_EQ(rms(kit->renderMono(4410)), 0.0);
        testing::LogCapture log;
        click.play();
        EXPECT_GT(rms(kit->renderMono(4410)), 0.005);
        // The capture starts before play() so any failure line from it is caught.
        EXPECT_FALSE(log.contains("Failed:"));
        kit->renderMono(44100 * 2);  // let it ring out
    }
}

TEST_F(ClickTest, OneVolumeForAllClicks) {
    EXPECT_FLOAT_EQ(SoundPlayer::volume(), 0.5f);
    SoundPlayer kick("Kick", kit);
    // Plays the kick at a volume, measures 8820 frames (0.2 s), then lets it ring out so the next
    // measurement starts from silence.
    auto level = [&](float volume) {
        SoundPlayer::setVolume(volume);
        kick.play();
        const double r = rms(kit->renderMono(8820));
        kit->renderMono(44100 * 2);
        return r;
    };
    const double loud = level(1.0f), soft = level(0.2f);
    // Volume 0.2 against 1.0 should give a level ratio of 0.2, so volume scales amplitude
    // linearly, within 10 percent.
    EXPECT_NEAR(soft / loud, 0.2, 0.02);
    // Out-of-range values clamp: 1.5 gives 1.0 and -0.5 gives 0.0; NaN then gives 0.5, not the 0.0
    // set just before, so it falls back to the default.
    for (auto [set, got] : std::vector<std::pair<float, float>>{
             {1.5f, 1.0f}, {-0.5f, 0.0f}, {std::nanf(""), 0.5f}, {0.3f, 0.3f}}) {
        SoundPlayer::setVolume(set);
        EXPECT_FLOAT_EQ(SoundPlayer::volume(), got) << set;
    }
}

TEST_F(ClickTest, AClickThatCannotSoundSaysFailedEachTime) {
    SoundPlayer unknown("Cowbell", kit);
    EXPECT_FALSE(unknown.hasPlayer());
    SoundEngineConfig noBank = config;
    // A kit whose config has no SoundFont: the name is known but cannot sound.
    noBank.soundFont.reset();
    SoundPlayer orphan("Kick", std::make_shared<ClickKit>(noBank));
    testing::LogCapture log;
    unknown.play();
    unknown.play();
    orphan.play();
    const auto lines = log.lines();
    // One log line per play(): the unknown name fails on both calls, not only the first, and the
    // bankless player adds a third.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Failed: ", 0), 0u);
    EXPECT_NE(lines[0].find("Cowbell"), std::string::npos);
    EXPECT_NE(lines[2].find("no SoundFont"), std::string::npos);
}

// --- WAV files

std::string le16(int v) {
    // Low byte first, e.g. 0x1234 gives the bytes 0x34, 0x12.
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(std::uint32_t v) {
    return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16));
}
// A WAV file's bytes from its parts.
std::string wav(int format, int channels, int bits, const std::string& data, int rate = 44100,
                std::uint32_t dataSize = 0xFFFFFFFFu) {
    // Bytes per frame, e.g. stereo 24-bit gives 2 * 24 / 8 = 6, and the byte rate is rate * 6.
    const int align = channels * bits / 8;
    std::string fmt =
        le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    // The all-ones default writes the real data length; any other dataSize writes a length that
    // differs from the bytes present.
    std::string body = "WAVEfmt " + le32(16) + fmt + "data" +
                       le32(dataSize == 0xFFFFFFFFu ? data.size() : dataSize) + data;
    // The RIFF size counts everything after its own 8-byte header.
    return "RIFF" + le32(body.size()) + body;
}
WavReadResult parse(const std::string& bytes) {
    return parseWav(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(WavFile, WritesSixteenBitMonoThatReadsBack) {
    testing::TempDir dir;
    const std::vector<std::int16_t> pcm = {0, 1, -1, 32767, -32768, 1234};
    // writeWav's result is empty on success and set on failure, as the missing-folder case below
    // shows.
    ASSERT_FALSE(writeWav(dir / "a.wav", pcm, 44100));
    const std::string bytes = testing::readFile(dir / "a.wav");
    // A 44-byte header plus 2 bytes per sample: 6 samples give 56 bytes.
    EXPECT_EQ(bytes.size(), 44 + 2 * pcm.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    auto read = readWav(dir / "a.wav");
    ASSERT_TRUE(read.audio) << read.error;
    EXPECT_EQ(read.audio->sampleRate, 44100);
    EXPECT_EQ(read.audio->channels, 1);
    EXPECT_EQ(read.audio->mono16(), pcm);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.wav.part"));

    // Floats are rounded and clipped; nothing is not a number.
    const std::vector<float> floats = {0.5f, 2.0f, -3.0f, std::nanf(""), -0.25f};
    ASSERT_FALSE(writeWav(dir / "b.wav", floats, 22050));
    auto b = readWav(dir / "b.wav");
    ASSERT_TRUE(b.audio);
    EXPECT_EQ(b.audio->sampleRate, 22050);
    // Scaled by 32768: 0.5 gives 16384, -0.25 gives -8192, 2.0 and -3.0 clip to the ends, NaN
    // becomes 0.
    EXPECT_EQ(b.audio->mono16(), (std::vector<std::int16_t>{16384, 32767, -32768, 0, -8192}));
    EXPECT_NEAR(b.audio->seconds(), 5.0 / 22050, 1e-12);

    EXPECT_TRUE(writeWav(dir / "missing" / "c.wav", pcm, 44100));
    // A failed write creates no folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(WavFile, ReadsOtherProgramsEncodings) {
    // 8-bit unsigned, 24-bit stereo, 32-bit float, and an extensible header around 16-bit.
    auto u8 = parse(wav(1, 1, 8, std::string{'\x80', '\xC0', '\x00'}));
    ASSERT_TRUE(u8.audio) << u8.error;
    EXPECT_EQ(u8.audio->samples, (std::vector<float>{0.0f, 0.5f, -1.0f}));

    // One stereo frame: 0x400000 is half of 2^23, so 0.5, and 0xC00000 is -0.5; mono16 mixes the
    // two channels to 0.
    auto s24 = parse(wav(1, 2, 24, std::string{'\x00', '\x00', '\x40', '\x00', '\x00', '\xC0'}));
    ASSERT_TRUE(s24.audio) << s24.error;
    EXPECT_EQ(s24.audio->channels, 2);
    EXPECT_EQ(s24.audio->samples, (std::vector<float>{0.5f, -0.5f}));
    EXPECT_EQ(s24.audio->mono16(), std::vector<std::int16_t>{0});

    float f = -0.75f;
    std::string fb(4, '\0');
    std::memcpy(fb.data(), &f, 4);
    // Format 3 is IEEE float; the bytes are the host's float -0.75.
    auto f32 = parse(wav(3, 1, 32, fb));
    ASSERT_TRUE(f32.audio) << f32.error;
    EXPECT_EQ(f32.audio->samples, std::vector<float>{-0.75f});

    // Extensible: the same as PCM once the sub-format says so; other chunks are skipped.
    const std::string data = le16(16384);
    // Extensible header, code 0xFFFE, with 22 extra bytes, 16 valid bits and a 16-byte sub-format
    // that starts with code 1 (PCM) and is zero after it.
    std::string fmt = le16(0xFFFE) + le16(1) + le32(48000) + le32(96000) + le16(2) + le16(16) +
                      le16(22) + le16(16) + le32(4) + le16(1) + std::string(14, '\0');
    // The LIST chunk's odd size 3 is followed by a pad byte, as RIFF pads chunks to even length,
    // so the parser must skip four bytes to reach the format chunk.
    std::string body = "WAVE" + std::string("LIST") + le32(3) + "abc" + '\0' + "fmt " +
                       le32(fmt.size()) + fmt + "data" + le32(data.size()) + data;
    auto ext = parse("RIFF" + le32(body.size()) + body);
    ASSERT_TRUE(ext.audio) << ext.error;
    EXPECT_EQ(ext.audio->sampleRate, 48000);
    EXPECT_EQ(ext.audio->samples, std::vector<float>{0.5f});

    // A streamed file's open-ended size: what is there is read, whole frames only.
    auto open = parse(wav(1, 1, 16, le16(100) + le16(200) + "\x01", 44100, 0xFFFFFFF0u));
    ASSERT_TRUE(open.audio) << open.error;
    EXPECT_EQ(open.audio->frames(), 2u);
}

TEST(WavFile, DamagedFilesAreRefusedWithAReason) {
    // 28 = 4 for WAVE + 8 for the chunk header + 16 format bytes: a valid format but no data
    // chunk.
    std::string fmtOnly = "RIFF" + le32(28) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                          le32(44100) + le32(88200) + le16(2) + le16(16);
    // Each damaged input with a phrase its error must contain, e.g. a format chunk claiming 16
    // bytes but holding 3, data before the format, encoding 2, 12-bit samples, zero channels or a
    // zero rate.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not a WAV file"},
        {"RIFF\x04\0\0\0WAVX", "not a WAV file"},
        {"RIFF" + le32(12) + "WAVEfmt " + le32(16) + "abc", "damaged WAV format chunk"},
        {"RIFF" + le32(16) + "WAVEdata" + le32(0), "WAV data before its format"},
        {wav(2, 1, 4, "xx"), "unsupported WAV encoding"},
        {wav(1, 1, 12, "xx"), "unsupported WAV sample size"},
        {wav(1, 0, 16, "xx"), "damaged WAV format chunk"},
        {wav(1, 1, 16, "xx", 0), "damaged WAV format chunk"},
        {fmtOnly, "WAV file without audio data"},
        {"RIFF" + le32(4) + "WAVE", "WAV file without a format"},
    };
    for (const auto& [bytes, why] : cases) {
        auto r = parse(bytes);
        EXPECT_FALSE(r.audio) << why;
        EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
    }
    testing::TempDir dir;
    // A missing file is refused with a reason rather than an exception.
    auto missing = readWav(dir / "none.wav");
    EXPECT_FALSE(missing.audio);
    EXPECT_NE(missing.error.find("cannot open"), std::string::npos);
}

// --- finding the SoundFont

struct SoundFontSearchTest : ::testing::Test {
    testing::TempDir dir;
    std::optional<std::string> savedEnv;
    void SetUp() override {
        // The user's DOVEDED_SOUNDFONT is saved and cleared so it cannot win the search, and put
        // back in TearDown.
        if (const char* e = std::getenv("DOVEDED_SOUNDFONT")) savedEnv = e;
        ::unsetenv("DOVEDED_SOUNDFONT");
        for (const char* folder : {"resources", "resources/sounds", "system", "empty"})
            std::filesystem::create_directories(dir / folder);
    }
    void TearDown() override {
        if (savedEnv)
            ::setenv("DOVEDED_SOUNDFONT", savedEnv->c_str(), 1);
        else
            ::unsetenv("DOVEDED_SOUNDFONT");
    }
    SoundFontSearch search() {
        SoundFontSearch s;
        s.resources = dir / "resources";
        // An empty system folder comes first, so the search must move past it.
        s.systemFolders = {dir / "empty", dir / "system"};
        return s;
    }
};

TEST_F(SoundFontSearchTest, EnvironmentThenSettingThenResourcesThenSystem) {
    EXPECT_FALSE(locateSoundFont(search()).file);
    // With nothing found, the problem text names the environment variable.
    EXPECT_NE(locateSoundFont(search()).problem.find("DOVEDED_SOUNDFONT"), std::string::npos);

    testing::writeFile(dir / "system" / "a.sf2", "x");
    EXPECT_EQ(locateSoundFont(search()).file, dir / "system" / "a.sf2");
    testing::writeFile(dir / "system" / "TimGM6mb.sf2", "x");
    // A second file in the same folder, TimGM6mb.sf2, is then chosen over a.sf2.
    EXPECT_EQ(locateSoundFont(search()).file, dir / "system" / "TimGM6mb.sf2");
    testing::writeFile(dir / "resources" / "sounds" / "Bank.SF2", "x");
    // The resources sounds folder wins over the system folders, and an upper-case .SF2 extension
    // is accepted.
    EXPECT_EQ(locateSoundFont(search()).file, dir / "resources" / "sounds" / "Bank.SF2");
    testing::writeFile(dir / "resources" / "Doveded.sf2", "x");
    // A file directly in resources wins over the sounds folder under it.
    EXPECT_EQ(locateSoundFont(search()).file, dir / "resources" / "Doveded.sf2");

    // A file the user names is the user's choice, even one that is not there.
    auto s = search();
    s.configured = (dir / "mine.sf2").string();
    EXPECT_EQ(locateSoundFont(s).file, dir / "mine.sf2");
    ::setenv("DOVEDED_SOUNDFONT", (dir / "env.sf2").c_str(), 1);
    // The environment variable wins even over the configured file.
    EXPECT_EQ(locateSoundFont(s).file, dir / "env.sf2");
}

}  // namespace
}  // namespace doveded
