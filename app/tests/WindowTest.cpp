// The windowed front end under a virtual X display with Mesa's software renderer:
// the game's first frames of the world scene, read back from its screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Colour {
    double r = 0, g = 0, b = 0;
};

/// A region in screenshot pixels: origin top left, y down.
struct Region {
    int x, y, width, height;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    Colour Mean(const Region& r) const {
        Colour sum;
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                sum.r += p[0];
                sum.g += p[1];
                sum.b += p[2];
            }
        }
        const double n = static_cast<double>(r.width) * r.height;
        return {sum.r / n, sum.g / n, sum.b / n};
    }
    /// Share of the region's pixels that differ from the other picture's by more
    /// than a little on some channel.
    double Changed(const Picture& other, const Region& r) const {
        int changed = 0;
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(rgb[i + c] - other.rgb[i + c]) > 24) {
                        ++changed;
                        break;
                    }
                }
            }
        }
        return static_cast<double>(changed) / (static_cast<double>(r.width) * r.height);
    }
};

std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("xvfb-run") || !OnPath("Xvfb")) {
            GTEST_SKIP() << "xvfb-run/Xvfb is not installed, so the window can't be tested "
                            "here (scripts/deps.sh installs the xvfb package)";
        }
        dir_ = fs::temp_directory_path() / ("rolvex-window-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    /// Plays the world scene in a 1280x720 window and reads its screenshot.
    Picture Shoot(const std::string& name, const std::string& play) {
        const fs::path png = dir_ / (name + ".png");
        // Each run gets a display number of its own so parallel tests don't race
        // for one; Mesa's and the display libraries' own allocations are left out
        // of the leak check.
        const int display = 100 + static_cast<int>(::getpid() % 400);
        const std::string command =
            "xvfb-run -a -n " + std::to_string(display) +
            " -s '-screen 0 1280x720x24' env LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "
            "'" +
            std::string(ROLVEX_BINARY) + "' --scene World " + play + " --screenshot '" +
            png.string() + "' --app-dir '" + ROLVEX_SOURCE_DIR + "/content' --data-dir '" +
            (dir_ / "data").string() + "' > '" + (dir_ / (name + ".log")).string() + "' 2>&1";
        const int status = std::system(command.c_str());
        Picture p;
        if (status != 0) {
            ADD_FAILURE() << "the windowed run failed (" << status << "): " << command;
            return p;
        }
        int channels = 0;
        unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &channels, 3);
        if (!data) {
            ADD_FAILURE() << "no readable screenshot at " << png;
            return p;
        }
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
        return p;
    }

    fs::path dir_;
};

// Where the world scene puts things in a 1280x720 frame. The player stands in the
// middle of the meadow with the camera behind and above, so the capsule is in the
// middle of the picture, the sky above the hills and the meadow below. The HUD
// canvas places the joystick's base 220 px square centred 170 px from the bottom
// left corner, and the attack button 150 px square centred 130 px from the bottom
// right one (screen y up, so here y = 720 - that).
const Region kSky{0, 0, 1280, 200};
const Region kMeadow{320, 660, 200, 50};
const Region kPlayer{610, 400, 60, 150};
const Region kJoystickBase{70, 450, 40, 40};
const Region kBesideJoystick{300, 450, 40, 40};
const Region kAttackButton{1085, 525, 130, 40};
const Region kAttackLabel{1100, 575, 100, 30};
// Ahead of the player, where the creature and the drops stand.
const Region kAhead{680, 300, 260, 160};

TEST_F(WindowTest, FirstFramesShowSkyMeadowPlayerAndHud) {
    const Picture p = Shoot("still", "--frames 30");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);

    const Colour sky = p.Mean(kSky);
    EXPECT_GT(sky.b, 200) << "sky " << sky;
    EXPECT_GT(sky.b, sky.r + 60) << "sky " << sky;

    const Colour meadow = p.Mean(kMeadow);
    EXPECT_GT(meadow.g, meadow.r + 20) << "meadow " << meadow;
    EXPECT_GT(meadow.g, meadow.b + 40) << "meadow " << meadow;

    const Colour player = p.Mean(kPlayer);
    EXPECT_GT(player.b, player.r + 80) << "player " << player;
    EXPECT_GT(player.b, player.g + 50) << "player " << player;

    // The joystick's base is a light, half-transparent square over the meadow.
    const Colour base = p.Mean(kJoystickBase);
    const Colour beside = p.Mean(kBesideJoystick);
    EXPECT_GT(base.r + base.g + base.b, beside.r + beside.g + beside.b + 120)
        << "joystick " << base << " beside it " << beside;

    const Colour button = p.Mean(kAttackButton);
    EXPECT_GT(button.r, button.g + 60) << "attack button " << button;
    EXPECT_GT(button.r, button.b + 60) << "attack button " << button;
    // Its label is white text: brighter than the button around it.
    const Colour label = p.Mean(kAttackLabel);
    EXPECT_GT(label.g, button.g + 10) << "attack label " << label;
}

TEST_F(WindowTest, WalkingChangesTheWorldAroundThePlayerButNotTheHud) {
    const Picture before = Shoot("before", "--frames 30");
    const Picture after = Shoot(
        "after", std::string("--script '") + ROLVEX_SOURCE_DIR + "/app/tests/Walk.script.json'");
    ASSERT_EQ(before.rgb.size(), after.rgb.size());
    ASSERT_FALSE(before.rgb.empty());

    // The camera follows the player: the capsule stays in the middle, the world
    // ahead comes closer.
    const Colour player = after.Mean(kPlayer);
    EXPECT_GT(player.b, player.r + 80) << "player after the walk " << player;
    EXPECT_GT(before.Changed(after, kAhead), 0.05);
    EXPECT_LT(before.Changed(after, kAttackButton), 0.01);
    EXPECT_LT(before.Changed(after, kSky), 0.01);
}

}  // namespace
