// The baker's file helpers and recipe reader called directly: each gives its value or one line
// saying which file failed and why.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AudioFiles.h"
#include "LevelsStage.h"
#include "Sha256.h"
#include "SoundRecipes.h"
#include "Stage.h"

namespace {

namespace fs = std::filesystem;
using sd::Result;

// Runs the baker's file, hash, stage output and recipe functions on real files, and checks both
// the value on success and the exact error text on failure. Each fixture test works in a folder of
// its own under the system's temporary directory, made before the test and removed after it.
// Inputs are written with Spit, then read back through the functions under test. The encoder test
// needs no files and stands outside the fixture.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running in parallel out of each other's folders.
        // Clearing first removes leftovers from an interrupted run that had the same id.
        root_ = fs::temp_directory_path() /
                ("stage_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Spit(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file can be read as soon as Spit returns.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path root_;
};

TEST_F(StageTest, ReadFileAndItsSumGiveTheBytesOrNameTheFile) {
    const fs::path file = root_ / "a.txt", missing = root_ / "none.txt";
    Spit(file, "abc");
    Result<std::string> bytes = sd::bake::ReadFile(file);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(*bytes, "abc");
    Result<std::string> sum = sd::bake::Sha256OfFile(file);
    ASSERT_TRUE(sum.ok()) << sum.error();
    // Checks that hashing a file agrees with hashing the same bytes in memory; it does not pin the
    // digest itself.
    EXPECT_EQ(*sum, sd::bake::Sha256Of("abc"));

    Result<std::string> unread = sd::bake::ReadFile(missing);
    EXPECT_FALSE(unread.ok());
    EXPECT_EQ(unread.error(), missing.string() + ": cannot be read");
    Result<std::string> unsummed = sd::bake::Sha256OfFile(missing);
    EXPECT_FALSE(unsummed.ok());
    EXPECT_EQ(unsummed.error(), missing.string() + ": cannot be read");
}

TEST_F(StageTest, WriteKeepsTheFileOrNamesThePathItCouldNotWrite) {
    sd::bake::StageOutput out(root_ / "stage");
    Result<> written = out.Write("scenes/a.json", "{}");
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(sd::bake::ReadFile(root_ / "stage" / "scenes" / "a.json").value(), "{}");

    // A folder where the file should go: nothing can open it for writing.
    fs::create_directories(root_ / "stage" / "taken.wav");
    Result<> blocked = out.Write("taken.wav", "RIFF");
    EXPECT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), (root_ / "stage" / "taken.wav").string() + ": cannot be written");
    // The refused path is expected in the list too, so Files() holds the names asked for, not just
    // those written.
    EXPECT_EQ(out.Files(), (std::vector<std::string>{"scenes/a.json", "taken.wav"}));
}

TEST_F(StageTest, RecipesAddToTheBankOrFailNamingFileAndField) {
    const fs::path good = root_ / "good.json", bad = root_ / "bad.json";
    // Asking for 2 variants must add two effects to the bank, the second with _2 after its name.
    Spit(good, R"({"sounds": [{"name": "sfx/a", "variants": 2, "layers": [{}]}]})");
    Spit(bad, R"({"sounds": [{"name": "sfx/b", "peak": 3, "layers": [{}]}]})");
    sd::bake::SoundBank bank;
    Result<> read = sd::bake::ReadSoundRecipes(good, "good", bank);
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(bank.effects.size(), 2u);
    EXPECT_EQ(bank.effects[1].name, "sfx/a_2");

    Result<> refused = sd::bake::ReadSoundRecipes(bad, "bad", bank);
    EXPECT_FALSE(refused.ok());
    // The message starts with the label given as the second argument, not the path, and counts
    // sounds from 0.
    EXPECT_EQ(refused.error(), "bad: sounds[0].peak: 3 is outside -40 to -0.5");
    Result<> missing = sd::bake::ReadSoundRecipes(root_ / "none.json", "none", bank);
    EXPECT_EQ(missing.error(), "none: cannot be read");
}

TEST(AudioFilesTest, AnEncodedTrackDecodesToItsPeak) {
    // Half a second of a quiet stereo tone.
    std::vector<float> samples(2 * sd::bake::kSampleRate / 2);
    // Samples are interleaved, so i / 2 is the frame and both sides get the same value. 50 frames
    // high and 50 low make a square wave with a period of 100 frames.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 2) % 100 < 50 ? 0.25f : -0.25f;
    Result<std::string> encoded = sd::bake::EncodeOgg(samples, 7, "test");
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    EXPECT_EQ(encoded->compare(0, 4, "OggS"), 0);
    const float peak = sd::bake::DecodedPeak(*encoded);
    // Vorbis is lossy and overshoots at a square wave's edges, so the 0.25 put in is only expected
    // back within a range.
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.5f);
    Result<std::string> again = sd::bake::EncodeOgg(samples, 7, "test");
    // Encoding must be repeatable byte for byte; ok() is tested first because only a success has a
    // value to compare.
    EXPECT_TRUE(again.ok() && *again == *encoded);
}

}  // namespace
