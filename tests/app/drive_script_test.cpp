// The drivable car of the real main scene, through the built executable: key C
// brings it out beside the hero, who gets in; W drives it and the camera follows
// it while the hero stays where he got in; C again lets him out beside the car.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/binary_run.h"

namespace {

struct Point {
    double x, y, z;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
// Over the ground: the camera rides metres above what it follows.
double across(Point a, Point b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// The places of `name` in the run's "dump object" lines, in order.
std::vector<Point> placesOf(const std::string& out, const std::string& name) {
    std::vector<Point> found;
    const std::regex line("object " + name + R"( \[on\] at \(([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return found;
}

TEST(DriveScript, TheCameraFollowsTheDrivenCarWhileTheHeroWaitsAndCLetsHimOut) {
    binary_run::ScratchDir scratch{"vantoro-drive"};
    const auto file = scratch.path() / "drive.txt";
    binary_run::writeFile(file,
                          "wait 5\n"
                          "tap Canvas/MenuPage/Levels/Strip 0/Play\n"
                          "wait 2.2\n"
                          "dump object FullPlayer\n"
                          "key C\n"
                          "expect active DrivableCar true\n"
                          "expect field ThirdPersonCamera target DrivableCar:Transform\n"
                          "dump object DrivableCar\n"
                          "hold W 3\n"
                          "dump object DrivableCar\n"
                          "dump object ThirdPersonCamera\n"
                          "dump object FullPlayer\n"
                          "key C\n"
                          "expect active DrivableCar false\n"
                          "expect field ThirdPersonCamera target FullPlayer:Transform\n"
                          "hold W 1\n"
                          "dump object FullPlayer\n");
    auto r = binary_run::run(scratch.path(), {"--headless", "--script", file.string(), "--data-dir",
                                              (scratch.path() / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    std::vector<Point> hero = placesOf(r.out, "FullPlayer"), car = placesOf(r.out, "DrivableCar"),
                       camera = placesOf(r.out, "Main Camera");
    ASSERT_EQ(hero.size(), 3u) << r.out;
    ASSERT_EQ(car.size(), 2u) << r.out;
    ASSERT_EQ(camera.size(), 1u) << r.out;
    EXPECT_LT(distance(car[0], hero[0]), 4) << "the car stops beside the hero";
    EXPECT_GT(distance(car[1], car[0]), 5) << "W drives the car";
    EXPECT_LT(distance(hero[1], hero[0]), 0.1) << "the hero waits where he got in";
    EXPECT_LT(across(camera[0], car[1]), 10) << "the camera is with the car";
    EXPECT_GT(across(camera[0], hero[1]), 10) << "not with the hero";
    EXPECT_LT(distance(hero[2], car[1]), 10) << "he gets out beside the car and walks on";
}

}  // namespace
