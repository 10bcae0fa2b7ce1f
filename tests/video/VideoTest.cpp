/*
 * Encodes small flat-coloured clips with VideoWriter, loads them through Assets, plays them on a
 * VideoPlayer in a hand-stepped world and compares the shown pixels with the colours written.
 * Outside lockstep the decoder runs on its own thread, so a test first steps the clock and then
 * polls with WaitForPicture before it looks at pixels. With Time::lockstep set, the due picture is
 * expected to be there as soon as StepFrames returns. Two tests swap the fixture's temporary asset
 * root for SD_BAKED_DIR and check baked clips, so they need the bake's output on disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoSystem.h"
#include "platform/video/VideoTypes.h"
#include "platform/video/VideoWriter.h"

namespace sd::test {
namespace {

// Channels are 0..255 held as int: EncodeColourClip narrows them to bytes, and sums of three, up
// to 765, still fit.
struct Rgb {
    int r, g, b;
};

/// Writes one flat-coloured picture per entry of `colours`, at `fps`.
bool EncodeColourClip(const std::filesystem::path& file, const std::vector<Rgb>& colours, int fps,
                      VideoCodec codec = VideoCodec::Lossless, int w = 64, int h = 48) {
    VideoWriter writer;
    if (!writer.Open(file, w, h, fps, codec))
        return false;
    // Four bytes a pixel, rows without padding: 64x48 makes 12288 bytes. The one buffer is
    // refilled for each colour, so AddFrame must be done with the pointer when it returns.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    for (const Rgb& c : colours) {
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = static_cast<std::uint8_t>(c.r);
            rgba[i + 1] = static_cast<std::uint8_t>(c.g);
            rgba[i + 2] = static_cast<std::uint8_t>(c.b);
            rgba[i + 3] = 255;
        }
        if (!writer.AddFrame(rgba.data()))
            return false;
    }
    return writer.Finish();
}

// Each test gets its own world, video system and empty asset folder. A world frame is 0.02 s, so
// the tests turn seconds into steps by that: StepFrames(50) moves the clock by one second.
class VideoTest : public ::testing::Test {
protected:
    VideoTest() : world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f}) {
        RegisterCoreTypes();
        RegisterVideoTypes();
        world.Scenes().CreateScene("Test");
        world.AddSystem(&video);
        // The process id keeps test programs running side by side apart, and the counter separates
        // the tests within one process.
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("sd-video-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        // Roots and cache are set before the test body loads anything, so a bare name such as
        // "colours.mkv" means the file this test wrote.
        Assets::ClearCache();
        Assets::SetRoots({dir});
    }
    ~VideoTest() override {
        // Members are destroyed in reverse order, so `video` goes before `world`; it has to leave
        // the world first, or the world would hold a pointer to a dead system.
        world.RemoveSystem(&video);
        Assets::ClearCache();
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// Takes pictures without moving the clock until one from `seconds` on is shown (the
    /// decoder runs on its own thread), for at most two seconds of real time.
    static void WaitForPicture(VideoPlayer* p, float seconds) {
        // 400 tries of 5 ms make the two seconds. Running out of tries fails nothing here; the
        // caller's next check does. The 1e-4 slack accepts a picture time rounded just below the
        // one asked for, and the frameCount test makes even a wait for 0 s hold out for a first
        // picture.
        for (int i = 0; i < 400 && (p->frameCount() == 0 || p->frameTime() < seconds - 1e-4f);
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            p->Advance(0.0f);
        }
    }
    static Rgb CentrePixel(const VideoPlayer* p) {
        // Row height/2, column width/2: at 64x48 that is (24 * 64 + 32) * 4 = byte 6272. The index
        // is not checked, so a picture must already be shown.
        std::size_t at =
            (static_cast<std::size_t>(p->height() / 2) * static_cast<std::size_t>(p->width()) +
             static_cast<std::size_t>(p->width() / 2)) *
            4;
        return {p->pixels()[at], p->pixels()[at + 1], p->pixels()[at + 2]};
    }

    World world;
    VideoSystem video;
    std::filesystem::path dir;
};

// The tolerance of 12 leaves room for loss in encoding and colour conversion, yet cannot mix up
// the test colours: any two of red, green and blue here differ by at least 160 in two channels.
void ExpectColour(Rgb got, Rgb want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 12) << what;
    EXPECT_NEAR(got.g, want.g, 12) << what;
    EXPECT_NEAR(got.b, want.b, 12) << what;
}

TEST_F(VideoTest, EncodedClipReportsItsLengthAdvancesAndShowsItsColours) {
    // Two pictures each of red, green and blue at 10 per second: 0.6 s.
    const Rgb red{220, 30, 30}, green{30, 200, 40}, blue{30, 40, 210};
    ASSERT_TRUE(EncodeColourClip(dir / "colours.mkv", {red, red, green, green, blue, blue}, 10));
    auto clip = Assets::Load<VideoClip>("colours.mkv");
    ASSERT_NE(clip, nullptr);
    // The tolerance is one picture's 0.1 s and a little for rounding, so a length that is off by a
    // single picture still passes.
    EXPECT_NEAR(clip->length, 0.6f, 0.101f);
    EXPECT_EQ(clip->width, 64);
    EXPECT_EQ(clip->height, 48);

    auto* player = GameObject::Create("Intro")->AddComponent<VideoPlayer>();
    player->clip = clip;
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    // The clock still stands at 0, so this waits for the decoder's first picture and nothing
    // later.
    WaitForPicture(player, 0.0f);
    ASSERT_EQ(player->width(), 64);
    ASSERT_EQ(player->pixels().size(), 64u * 48u * 4u);
    ExpectColour(CentrePixel(player), red, "first picture");

    world.StepFrames(13);  // 0.26 s
    EXPECT_NEAR(player->time(), 0.26f, 1e-4f);
    // Pictures start every 0.1 s, so at 0.26 s the one due is the third, at 0.2 s, which is the
    // first green one.
    WaitForPicture(player, 0.2f);
    EXPECT_NEAR(player->frameTime(), 0.2f, 1e-3f);
    ExpectColour(CentrePixel(player), green, "picture at 0.26 s");
    std::int64_t shown = player->frameCount();

    // 63 steps in all are 1.26 s, well past 0.6 s. Without looping the player must stop and its
    // clock must rest on the clip's length, not run beyond it.
    world.StepFrames(50);  // past the end
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->time(), clip->length);
    // The sixth and last picture starts at 0.5 s and stays up after the end.
    WaitForPicture(player, 0.5f);
    ExpectColour(CentrePixel(player), blue, "last picture");
    EXPECT_GT(player->frameCount(), shown);
}

TEST_F(VideoTest, H264ClipPlaysItsColoursReportsItsLengthAndIsTheSameBytesEachTime) {
    // A second each of red, green and blue at 30 a second, as the shipped clips are made.
    const Rgb red{220, 30, 30}, green{30, 200, 40}, blue{30, 40, 210};
    std::vector<Rgb> colours;
    // Thirty copies of each colour: pictures 0 to 29 are red, 30 to 59 green and 60 to 89 blue.
    for (const Rgb& c : {red, green, blue}) colours.insert(colours.end(), 30, c);
    ASSERT_TRUE(EncodeColourClip(dir / "a.mkv", colours, 30, VideoCodec::H264));
    ASSERT_TRUE(EncodeColourClip(dir / "b.mkv", colours, 30, VideoCodec::H264));
    auto bytes = [](const std::filesystem::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string a = bytes(dir / "a.mkv");
    // Both files come from the same pictures, so a time stamp or random id written by the encoder
    // or the container would show up here.
    EXPECT_EQ(a, bytes(dir / "b.mkv"));
    // This is the codec id Matroska stores for an H.264 track; it stands in the file as plain
    // text.
    EXPECT_NE(a.find("V_MPEG4/ISO/AVC"), std::string::npos) << "an H.264 track";

    auto clip = Assets::Load<VideoClip>("a.mkv");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length, 3.0f, 0.05f);
    auto* player = GameObject::Create("Intro")->AddComponent<VideoPlayer>();
    player->clip = clip;
    player->Play();
    WaitForPicture(player, 0.0f);
    ExpectColour(CentrePixel(player), red, "first second");
    world.StepFrames(75);  // 1.5 s
    // The picture before the due one starts at 44 / 30 = 1.467 s and is too early for 1.49;
    // picture 45, at 1.5 s, ends the wait. The 2.49 below picks picture 75 in the same way.
    WaitForPicture(player, 1.49f);
    ExpectColour(CentrePixel(player), green, "at 1.5 s");
    world.StepFrames(50);  // 2.5 s
    WaitForPicture(player, 2.49f);
    ExpectColour(CentrePixel(player), blue, "at 2.5 s");
}

TEST_F(VideoTest, TheBakedIntroIsAFourSecondPortraitH264Clip) {
    // This replaces the fixture's root, so the paths below are relative to the baked output.
    Assets::SetRoots({SD_BAKED_DIR});
    auto clip = Assets::Load<VideoClip>("video/intro.mkv");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length, 4.0f, 0.05f);
    EXPECT_EQ(clip->width, 540);
    EXPECT_EQ(clip->height, 960);
    std::ifstream in(clip->file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(bytes.find("V_MPEG4/ISO/AVC"), std::string::npos);
    // The blades are lit and crossed at 2 s: the middle of the screen glows.
    auto* player = GameObject::Create("Intro")->AddComponent<VideoPlayer>();
    player->clip = clip;
    player->Play();
    // 100 steps of 0.02 s bring the clock to 2 s.
    world.StepFrames(100);
    WaitForPicture(player, 1.99f);
    const Rgb crossing = CentrePixel(player);
    // The sum can reach 765; above 300 means the three channels average more than 100, which a
    // dark centre would not give.
    EXPECT_GT(crossing.r + crossing.g + crossing.b, 300);
}

TEST_F(VideoTest, LockstepRunShowsThePictureDueAtEachFrameWithoutWaitingInGameCode) {
    const Rgb red{220, 30, 30}, green{30, 200, 40};
    ASSERT_TRUE(EncodeColourClip(dir / "tutor.mkv", {red, red, red, green, green, green}, 10));
    Time::lockstep = true;
    auto* player = GameObject::Create("Tutor")->AddComponent<VideoPlayer>();
    player->clip = Assets::Load<VideoClip>("tutor.mkv");
    ASSERT_NE(player->clip, nullptr);
    player->Play();
    world.StepFrames(1);
    ASSERT_GT(player->frameCount(), 0);
    ExpectColour(CentrePixel(player), red, "at 0.02 s");
    // With the step before, 16 * 0.02 = 0.32 s. There is no WaitForPicture between stepping and
    // checking: having the picture ready is the stepping's job in lockstep.
    world.StepFrames(15);  // 0.32 s: the fourth picture (0.3 s) is due
    EXPECT_NEAR(player->frameTime(), 0.3f, 1e-3f);
    ExpectColour(CentrePixel(player), green, "at 0.32 s");
}

TEST_F(VideoTest, AWidthOfNoRoundSizeLoopsWithoutWritingPastItsPicture) {
    // 360 px rows are not a whole number of the converter's blocks.
    const Rgb red{220, 30, 30}, blue{30, 40, 210};
    ASSERT_TRUE(EncodeColourClip(dir / "side.mkv", {red, red, red, blue, blue, blue}, 10,
                                 VideoCodec::Lossless, 360, 360));
    Time::lockstep = true;
    auto* player = GameObject::Create("Tutor")->AddComponent<VideoPlayer>();
    player->clip = Assets::Load<VideoClip>("side.mkv");
    ASSERT_NE(player->clip, nullptr);
    player->isLooping = true;
    player->Play();
    world.StepFrames(100);  // more than three times round
    EXPECT_TRUE(player->isPlaying());
    ASSERT_EQ(player->pixels().size(), 360u * 360u * 4u);
    // The picture is one flat colour, so its last pixel, at byte 518400 - 4, must match the
    // centre. A conversion that mishandles the end of the rows would leave a different colour
    // there.
    const std::uint8_t* last = &player->pixels()[player->pixels().size() - 4];
    ExpectColour(Rgb{last[0], last[1], last[2]}, CentrePixel(player), "the last pixel");
    Time::lockstep = false;
}

TEST_F(VideoTest, UnreadableVideoIsLoggedWithItsPathAndThePlayerStaysStill) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(dir / "broken.mp4") << "no video in here";
    for (const char* path : {"broken.mp4", "missing.mp4"}) {
        // A fresh capture for each path makes the count of 1 mean one error naming this path,
        // whether the file is unreadable or absent.
        log::Capture cap;
        auto clip = Assets::Load<VideoClip>(path);
        EXPECT_EQ(clip, nullptr) << path;
        EXPECT_EQ(cap.Count(log::Level::Error, path), 1) << path;
        auto* player = GameObject::Create("Tutor")->AddComponent<VideoPlayer>();
        // The clip is null here; Play must then leave the player stopped at time 0 with no
        // picture, without crashing.
        player->clip = clip;
        player->Play();
        world.StepFrames(3);
        EXPECT_FALSE(player->isPlaying()) << path;
        EXPECT_EQ(player->time(), 0.0f) << path;
        EXPECT_EQ(player->frameCount(), 0) << path;
    }
}

}  // namespace
}  // namespace sd::test

namespace sd::test {
namespace {

// Mean difference of two pictures per channel, 0..255.
double PictureDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Alpha, each fourth byte, is left out, hence the 0.75 in the divisor: two pixels (8 bytes)
    // that differ by 60 in one channel give 60 / 6 = 10. Both pictures must have the same size and
    // not be empty.
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(int(a[i]) - int(b[i]));
    return sum / (double(a.size()) * 0.75);
}

TEST_F(VideoTest, TheTutorialClipsShowTheFighterAndLoopWithoutAJump) {
    Assets::SetRoots({SD_BAKED_DIR});
    Time::lockstep = true;
    for (const char* file :
         {"video/tutor_move.mp4", "video/tutor_jump.mp4", "video/tutor_attack.mp4"}) {
        SCOPED_TRACE(file);
        auto clip = Assets::Load<VideoClip>(file);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->length, 3.0f, 1.0f / 30.0f);
        EXPECT_EQ(clip->width, 360);
        EXPECT_EQ(clip->height, 360);
        std::ifstream in(clip->file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // An MP4 file opens with a box whose first four bytes are its size and the next four its
        // type; "avc1" below is the sample entry name for H.264.
        EXPECT_EQ(bytes.substr(4, 4), "ftyp");
        EXPECT_NE(bytes.find("avc1"), std::string::npos);

        GameObject* holder = GameObject::Create("Tutor");
        auto* player = holder->AddComponent<VideoPlayer>();
        player->clip = clip;
        player->isLooping = true;
        player->Play();
        // Every picture of the first round, by its index, then the first of the next round.
        std::vector<std::vector<std::uint8_t>> round(90);
        float last = -1.0f;
        bool looped = false;
        // 170 steps are 3.4 s, enough for a 3 s clip to come round. A step of 0.02 s is shorter
        // than a picture's 0.033 s, so no picture of the round falls between two steps.
        for (int step = 0; step < 170 && !looped; ++step) {
            world.StepFrames(1);
            if (player->frameCount() == 0)
                continue;
            const float t = player->frameTime();
            // Picture times rise within a round, so a smaller one means the clip started over.
            // `last` begins at -1 so that the first picture is not taken for this.
            if (t + 1e-3f < last)
                looped = true;
            // Rounding undoes float error in the time: 1.4667 s * 30 gives picture 44. A picture
            // still up at the next step is stored once.
            const auto at = static_cast<std::size_t>(std::lround(t * 30.0f));
            if (!looped && at < round.size() && round[at].empty())
                round[at] = player->pixels();
            last = t;
        }
        EXPECT_TRUE(looped) << "the clip did not start over";
        EXPECT_TRUE(player->isPlaying());
        for (std::size_t i = 0; i < round.size(); ++i)
            ASSERT_EQ(round[i].size(), 360u * 360u * 4u) << "picture " << i << " never shown";

        // The fighter stands out from the backdrop, which is the same across each row: some
        // picture has many pixels in its middle unlike the row's edge, and the joystick's base
        // lightens the lower middle against the lower corners.
        int most = 0;
        for (const auto& p : round) {
            int figure = 0;
            for (int y = 20; y < 220; ++y)
                for (int x = 100; x < 260; ++x) {
                    // Both indices lie in row y, so a backdrop that changes from top to bottom
                    // does not count as a figure; column 2 is the row's edge.
                    const std::size_t i = std::size_t(y * 360 + x) * 4,
                                      e = std::size_t(y * 360 + 2) * 4;
                    if (std::abs(p[i] - p[e]) + std::abs(p[i + 1] - p[e + 1]) +
                            std::abs(p[i + 2] - p[e + 2]) >
                        60)
                        ++figure;
                }
            most = std::max(most, figure);
        }
        // The searched area is 160 * 200 = 32000 pixels, so the figure must cover about 5 % of it
        // in at least one picture.
        EXPECT_GT(most, 1500);
        const auto& first = round.front();
        auto px = [&](int x, int y) { return int(first[std::size_t(y * 360 + x) * 4]); };
        EXPECT_GT(px(180, 300) - px(4, 355), 20);
        EXPECT_GT(px(180, 300) - px(355, 355), 20);

        // Pictures across the round differ; the step from the last back to the first is no
        // bigger than the steps between neighbours.
        EXPECT_GT(PictureDifference(round[0], round[45]), 1.0);
        // The largest of the 89 steps inside the round is the measure for the step across the
        // seam, so the limit adapts to how lively each clip is.
        double neighbours = 0.0;
        for (std::size_t i = 0; i + 1 < round.size(); ++i)
            neighbours = std::max(neighbours, PictureDifference(round[i], round[i + 1]));
        EXPECT_LE(PictureDifference(round.back(), round.front()), neighbours);
        // The player goes with its object, so it does not play on beside the next clip's.
        GameObject::Destroy(holder);
    }
    Time::lockstep = false;
}

}  // namespace
}  // namespace sd::test
