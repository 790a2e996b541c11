/*
 * Reads Wavefront OBJ text into one Mesh. Parser goes line by line, collecting positions, uvs and
 * normals in separate pools; each face corner names an entry from these pools, and each distinct
 * combination becomes one mesh vertex. After the last line, normals the file left out are computed
 * from the faces, and Mesh::create() checks the result. Bad content ends the load with an
 * ObjLoadError that names the source and line.
 */
#include "engine/render/obj_loader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

namespace engine {

ObjLoadError::ObjLoadError(const std::string& source, int line, const std::string& reason)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + reason), m_line(line), m_reason(reason) {}

namespace {

constexpr std::size_t kMaxText = 256u * 1024 * 1024;
constexpr std::size_t kMaxVertices = 1u << 24;

// The views point into the caller's line, so they live only as long as its text. Runs of blanks
// count as one separator and give no empty words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

class Parser {
public:
    Parser(std::string_view text, const std::string& source) : m_text(text), m_source(source) {}

    // Call once per Parser: the finished data is moved out into the mesh.
    std::shared_ptr<const Mesh> run() {
        if (m_text.size() > kMaxText) fail(0, "text over 256 MB");
        std::size_t pos = 0;
        // The <= also handles a last line without a newline; text that ends in one just gives an
        // extra empty statement.
        while (pos <= m_text.size()) {
            std::size_t end = m_text.find('\n', pos);
            if (end == std::string_view::npos) end = m_text.size();
            ++m_line;
            statement(m_text.substr(pos, end - pos));
            pos = end + 1;
        }
        if (m_data.indices.empty()) fail(0, "no faces");
        fillMissingNormals();
        m_data.name = m_source;
        try {
            return Mesh::create(std::move(m_data));
        } catch (const std::invalid_argument& e) {
            // Callers then have one exception type to catch for bad content, whether the parser or
            // the mesh check found it.
            fail(0, e.what());
        }
    }

private:
    [[noreturn]] void fail(int line, const std::string& reason) const { throw ObjLoadError(m_source, line, reason); }
    [[noreturn]] void fail(const std::string& reason) const { fail(m_line, reason); }

    float number(std::string_view w) const {
        float v = 0;
        const char* first = w.data();
        // from_chars doesn't accept a leading plus sign, so it is skipped here.
        if (!w.empty() && w[0] == '+') ++first;
        auto [ptr, ec] = std::from_chars(first, w.data() + w.size(), v);
        // The whole word must be used up, so "1.5x" is refused rather than read as 1.5.
        if (ec != std::errc() || ptr != w.data() + w.size() || !std::isfinite(v))
            fail("\"" + std::string(w) + "\" is not a finite number");
        return v;
    }

    void statement(std::string_view line) {
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Files with CRLF line ends leave a carriage return here, which would otherwise stick to
        // the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) fail("contains a NUL byte");
        auto w = words(line);
        if (w.empty()) return;
        const std::string_view key = w[0];
        if (key == "v") {
            if (w.size() != 4 && w.size() != 5) fail("a vertex takes 3 coordinates (and an optional w)");
            // The optional w is dropped without being parsed.
            m_positions.push_back({number(w[1]), number(w[2]), number(w[3])});
        } else if (key == "vt") {
            if (w.size() < 2 || w.size() > 4) fail("a texture coordinate takes 1 to 3 numbers");
            m_uvs.push_back({number(w[1]), w.size() > 2 ? number(w[2]) : 0.0f});
        } else if (key == "vn") {
            if (w.size() != 4) fail("a normal takes 3 numbers");
            m_normals.push_back(Vector3{number(w[1]), number(w[2]), number(w[3])}.normalized());
        } else if (key == "f") {
            if (w.size() < 4) fail("a face needs at least 3 corners");
            std::vector<std::uint32_t> corners;
            for (std::size_t i = 1; i < w.size(); ++i) corners.push_back(corner(w[i]));
            // Splits the polygon into a fan around its first corner, keeping its winding: corners
            // 0 1 2 3 give triangles (0, 1, 2) and (0, 2, 3).
            for (std::size_t i = 1; i + 1 < corners.size(); ++i)
                m_data.indices.insert(m_data.indices.end(), {corners[0], corners[i], corners[i + 1]});
        } else if (key == "o" || key == "g" || key == "s" || key == "usemtl" || key == "mtllib") {
            // Names, groups, smoothing and materials do not change the mesh.
        } else {
            fail("unknown statement \"" + std::string(key) + "\"");
        }
    }

    /// Resolves a 1-based (or negative, counting back) index into `count` items.
    std::size_t resolve(std::string_view text, std::size_t count, const char* what, const char* plural) const {
        long long i = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        if (ec != std::errc() || ptr != text.data() + text.size())
            fail("\"" + std::string(text) + "\" is not a " + what + " index");
        if (i == 0) fail(std::string(what) + " index 0 (indices count from 1)");
        const long long n = static_cast<long long>(count);
        // With 8 items, 1 gives 0 and -1 gives 7, while 9 and -9 fall outside and fail. Negative
        // indices count back from the items read so far, so faces must be resolved as they are
        // met.
        const long long resolved = i > 0 ? i - 1 : n + i;
        if (resolved < 0 || resolved >= n)
            fail(std::string(what) + " index " + std::to_string(i) + " but " + std::to_string(n) + " " +
                 (n == 1 ? std::string(what) + " is" : std::string(plural) + " are") + " defined so far");
        return static_cast<std::size_t>(resolved);
    }

    std::uint32_t corner(std::string_view c) {
        std::string_view parts[3];
        int count = 0;
        std::size_t start = 0;
        // Runs one step past the end so the last part is stored too. "3//2" gives "3", "" and "2",
        // the empty middle meaning no uv.
        for (std::size_t i = 0; i <= c.size(); ++i)
            if (i == c.size() || c[i] == '/') {
                if (count == 3) fail("corner \"" + std::string(c) + "\" has more than 3 parts");
                parts[count++] = c.substr(start, i - start);
                start = i + 1;
            }
        const std::size_t v = resolve(parts[0], m_positions.size(), "vertex", "vertices");
        // -1 stands for a part not given; resolve() itself returns only 0 or more.
        const long long vt = count > 1 && !parts[1].empty() ? static_cast<long long>(resolve(parts[1], m_uvs.size(), "texture coordinate", "texture coordinates")) : -1;
        const long long vn = count > 2 && !parts[2].empty() ? static_cast<long long>(resolve(parts[2], m_normals.size(), "normal", "normals")) : -1;
        auto key = std::make_tuple(v, vt, vn);
        // Corners that match in all three parts share a vertex; the same position with another uv
        // or normal gets its own.
        if (auto found = m_corners.find(key); found != m_corners.end()) return found->second;
        if (m_data.positions.size() >= kMaxVertices) fail("more than 16777216 distinct corners");
        const auto index = static_cast<std::uint32_t>(m_data.positions.size());
        m_data.positions.push_back(m_positions[v]);
        // Uvs and normals get a placeholder when absent, so these lists stay one per position as
        // Mesh requires.
        m_data.uvs.push_back(vt >= 0 ? m_uvs[static_cast<std::size_t>(vt)] : Vector2{});
        m_data.normals.push_back(vn >= 0 ? m_normals[static_cast<std::size_t>(vn)] : Vector3{});
        m_hasNormal.push_back(vn >= 0);
        m_anyUv = m_anyUv || vt >= 0;
        m_corners.emplace(key, index);
        return index;
    }

    void fillMissingNormals() {
        const auto& p = m_data.positions;
        std::vector<Vector3> sum(p.size());
        // Faces share a position through different corners; sum per position.
        std::map<std::tuple<float, float, float>, Vector3> byPosition;
        for (std::size_t t = 0; t + 2 < m_data.indices.size(); t += 3) {
            const auto a = m_data.indices[t], b = m_data.indices[t + 1], c = m_data.indices[t + 2];
            // Left unnormalized, the cross product's length is twice the triangle's area, so
            // larger faces pull the summed normal harder.
            const Vector3 n = Vector3::cross(p[b] - p[a], p[c] - p[a]);
            for (auto i : {a, b, c})
                if (!m_hasNormal[i]) byPosition[{p[i].x, p[i].y, p[i].z}] += n;
        }
        // Vertices split only by their uvs get the same normal here, so no shading seam shows
        // between them. Normals given in the file are left alone.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (!m_hasNormal[i]) m_data.normals[i] = byPosition[{p[i].x, p[i].y, p[i].z}].normalized();
        // Without a single uv in the file the list holds only placeholders, and an empty list
        // tells users of the mesh there are none.
        if (!m_anyUv) m_data.uvs.clear();
    }

    std::string_view m_text;
    // Held by reference, so the source string must outlive the parser.
    const std::string& m_source;
    int m_line = 0;
    std::vector<Vector3> m_positions, m_normals;
    std::vector<Vector2> m_uvs;
    std::map<std::tuple<std::size_t, long long, long long>, std::uint32_t> m_corners;
    // One flag per entry of m_data.positions, pushed along with it in corner().
    std::vector<bool> m_hasNormal;
    bool m_anyUv = false;
    Mesh::Data m_data;
};

}  // namespace

std::shared_ptr<const Mesh> loadObj(std::string_view text, const std::string& source) {
    return Parser(text, source).run();
}

std::shared_ptr<const Mesh> loadObjFile(const std::filesystem::path& path) {
    const std::string source = path.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw ObjLoadError(source, 0, "not a readable file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw ObjLoadError(source, 0, "cannot read the file: " + ec.message());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxText) throw ObjLoadError(source, 0, "text over 256 MB");
    // Binary mode keeps line ends untranslated, so the bytes read match the file size; a shorter
    // read counts as a failure below.
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
        throw ObjLoadError(source, 0, "cannot read the file");
    return loadObj(text, source);
}

}  // namespace engine
