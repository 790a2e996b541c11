// Wavefront OBJ loading, and errors that name the line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/obj_loader.h"

namespace {

using engine::loadObj;
using engine::ObjLoadError;
using engine::Vector3;

// Parses short OBJ texts and checks the mesh that comes out, or the ObjLoadError with its line and
// reason. Each distinct set of position, uv and normal indices becomes one vertex, and faces are
// split into triangles. The last test does the same through loadObjFile with real files in a
// temporary directory.
TEST(ObjLoaderTest, LoadsAQuadWithUvsAndNormalsAsTwoTriangles) {
    // The text also holds a comment, an "s" statement and a line ending in \r\n, and all three
    // must pass without an error.
    const char* text =
        "# a quad\n"
        "o Quad\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 2\n"
        "s off\r\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
    auto mesh = loadObj(text, "quad.obj");
    EXPECT_EQ(mesh->name(), "quad.obj");
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->triangleCount(), 2);
    EXPECT_EQ(mesh->indices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3})) << "a fan from the first corner";
    EXPECT_EQ(mesh->normals()[2], (Vector3{0, 0, 1})) << "normals are made unit length";
    EXPECT_EQ(mesh->uvs()[2], (engine::Vector2{1, 1}));
    EXPECT_EQ(mesh->positions()[3], (Vector3{0, 1, 0}));
}

TEST(ObjLoaderTest, SharedCornersAreOneVertexAndDifferentOnesAreNot) {
    // Two triangles share the edge 1-3; corner 1 appears once with uv 1 and once with uv 2.
    const char* text =
        "v 0 0 0\nv 1 0 0\nv 0 0 1\nv 1 0 1\n"
        "vt 0 0\nvt 0.5 0.5\n"
        "f 1/1 3/1 2/1\n"
        "f 2/1 3/1 4/1\n"
        "f 1/2 3/1 4/1\n";
    auto mesh = loadObj(text, "t.obj");
    // The nine corners name five different pairs: 1/1, 3/1, 2/1, 4/1 and 1/2. Position 1 is stored
    // twice because a vertex holds a single uv.
    EXPECT_EQ(mesh->vertexCount(), 5);
    EXPECT_EQ(mesh->triangleCount(), 3);
}

TEST(ObjLoaderTest, NegativeIndicesCountBack) {
    auto mesh = loadObj("v 0 0 0\nv 1 0 0\nv 0 0 1\nf -3 -1 -2\n", "n.obj");
    // With three vertices defined, -1 is the last one, so the face's second corner is (0, 0, 1).
    EXPECT_EQ(mesh->positions()[mesh->indices()[1]], (Vector3{0, 0, 1}));
}

TEST(ObjLoaderTest, MissingNormalsFollowTheFacesAroundTheVertex) {
    // Counter-clockwise seen from +y: cross(b - a, c - a) points up.
    auto mesh = loadObj("v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n", "flat.obj");
    // Here b - a is (0, 0, 1) and c - a is (1, 0, 0), whose cross product is (0, 1, 0).
    for (Vector3 n : mesh->normals()) EXPECT_EQ(n, (Vector3{0, 1, 0}));
    EXPECT_TRUE(mesh->uvs().empty()) << "no corner had a uv";
}

TEST(ObjLoaderTest, BadTextIsAnErrorNamingTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"v 0 0 0\nv 1 0\n", 2, "a vertex takes 3 coordinates"},
        {"v 0 0 zero\n", 1, "\"zero\" is not a finite number"},
        {"v 0 0 nan\n", 1, "\"nan\" is not a finite number"},
        {"v 0 0 1e99\n", 1, "\"1e99\" is not a finite number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", 4, "a face needs at least 3 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n\n# note\nf 1 2 4\n", 6, "vertex index 4 but 3 vertices are defined so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", 4, "vertex index 0 (indices count from 1)"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", 4, "vertex index -4"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n", 4, "texture coordinate index 1 but 0 texture coordinates are defined so far"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//2 2 3\n", 4, "normal index 2"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf a 2 3\n", 4, "\"a\" is not a vertex index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", 4, "has more than 3 parts"},
        {"v 0 0 0\nbogus 1 2\n", 2, "unknown statement \"bogus\""},
        {"vn 1 0\n", 1, "a normal takes 3 numbers"},
        {"vt\n", 1, "a texture coordinate takes 1 to 3 numbers"},
        {"", 0, "no faces"},
        {"v 0 0 0\nv 1 1 1\n", 0, "no faces"},
    };
    for (const Case& c : cases) {
        try {
            loadObj(c.text, "bad.obj");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ObjLoadError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.text << " -> " << e.reason();
            // rfind from position 0 tests for a prefix, so what() must begin like "bad.obj:2: ".
            EXPECT_EQ(std::string(e.what()).rfind("bad.obj:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(ObjLoaderTest, ANulByteIsAnError) {
    // The length is given because a string made from the literal alone would end at the NUL. The
    // first line takes 8 characters and the second 9, which makes 17.
    const std::string text("v 0 0 0\nv 1\0 0 0\n", 17);
    try {
        loadObj(text, "nul.obj");
        ADD_FAILURE() << "accepted a NUL byte";
    } catch (const ObjLoadError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.reason(), "contains a NUL byte");
    }
}

}  // namespace

namespace {

TEST(ObjLoaderTest, FilesAreReadOrRefusedByName) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("vantoro_obj_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "tri.obj";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is loaded.
    std::ofstream(file) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    EXPECT_EQ(engine::loadObjFile(file)->triangleCount(), 1);

    // The second path is the directory itself: it exists but cannot be read as a file, and must
    // give the same reason as a missing one.
    for (const auto& bad : {dir / "missing.obj", dir}) {
        try {
            engine::loadObjFile(bad);
            ADD_FAILURE() << "read " << bad;
        } catch (const engine::ObjLoadError& e) {
            EXPECT_EQ(e.line(), 0);
            EXPECT_EQ(e.reason(), "not a readable file");
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
