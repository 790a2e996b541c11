// Shader programs: one that builds, and each way of failing saying where it failed
// with the compiler's or linker's own words.

#include "present/shader.h"

#include <gtest/gtest.h>

#include "tests/present/picture.h"

namespace {

// Neither source has a #version line, so build() has to supply one: in, out and layout are not in
// the GLSL that applies without it.
const char* kVertex = "layout(location = 0) in vec3 aPosition;\nout vec3 vColor;\n"
                      "void main() { vColor = aPosition; gl_Position = vec4(aPosition, 1.0); }\n";
// vColor matches the vertex stage's output in name and type, which linking needs.
const char* kFragment = "in vec3 vColor;\nout vec4 outColor;\nvoid main() { outColor = vec4(vColor, 1.0); }\n";

using ShaderTest = picture_support::PictureTest;

TEST_F(ShaderTest, ABrokenBodyFailsWithTheStageAndWhatGlSaid) {
    {
        // This build is the control: it shows both shared sources are good, so a failure below
        // comes from the one source its case swaps in.
        present::ShaderProgram good;
        std::string error;
        ASSERT_TRUE(good.build(kVertex, kFragment, error)) << error;
        EXPECT_NE(good.id(), 0u);
        EXPECT_EQ(error, "");
    }
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* starts;
    } cases[] = {
        {"vertex", "void main() { gl_Position = undefinedThing; }\n", kFragment, "vertex shader: "},
        {"fragment", kVertex, "out vec4 outColor;\nvoid main() { outColor = nope; }\n", "fragment shader: "},
        {"link", kVertex, "in vec4 vMissing;\nout vec4 outColor;\nvoid main() { outColor = vMissing; }\n", "link: "},
    };
    // In the link case both stages compile, but the fragment reads vMissing, which kVertex never
    // writes, so only linking can fail.
    for (const Case& c : cases) {
        present::ShaderProgram program;
        std::string error;
        EXPECT_FALSE(program.build(c.vertex, c.fragment, error)) << c.what;
        // rfind with position 0 can match only at the start, so this is a starts-with test; no
        // match gives npos.
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << c.what << ": " << error;
        EXPECT_GT(error.size(), std::string(c.starts).size()) << c.what << ": GL's log comes with it";
        EXPECT_EQ(program.id(), 0u) << c.what;
    }
}

}  // namespace
