// Wavefront OBJ in one pass over the whole file in memory: numbers parsed in place with
// std::from_chars, nothing allocated per line (faces reuse one corner list, vertex lookups are
// flat arrays), so reading keeps up with cutting.
#include "platform/model/detail/ObjReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/model/detail/FileBytes.h"

namespace sd::model::detail {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
bool IsDigit(char c) {
    return static_cast<unsigned>(c - '0') < 10u;
}

// Exact powers of ten in double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight ASCII bytes (first in the lowest byte) that are all digits, and their value.
bool EightDigits(const char* p, std::uint64_t& value) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if (((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull)
        return false;
    v -= 0x3030303030303030ull;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    value = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
    return true;
}

// Reads a run of digits into `mantissa` while it stays exact (below 10^18), eight at a time
// where it can; counts the digits kept and those dropped.
const char* Digits(const char* p, const char* end, std::uint64_t& mantissa, int& kept,
                   int& dropped) {
    std::uint64_t eight;
    while (end - p >= 8 && mantissa < 10000000000ull && EightDigits(p, eight)) {
        mantissa = mantissa * 100000000ull + eight;
        kept += 8;
        p += 8;
    }
    for (; p < end && IsDigit(*p); ++p) {
        if (mantissa < 100000000000000000ull) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++kept;
        } else {
            ++dropped;
        }
    }
    return p;
}

// A decimal number as a float, rounded as std::from_chars rounds it. Most numbers in a model
// file have few enough digits that one double multiplication or division is exact to the last
// bit (both operands exact, IEEE rounding once); that double then rounds to the same float as
// the decimal itself unless it lies exactly halfway between two floats. Everything else (long
// mantissas, big exponents, halfway cases, "nan", "inf") goes to std::from_chars.
const char* ParseFloat(const char* p, const char* end, float& out) {
    const char* const start = p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    std::uint64_t mantissa = 0;
    int intKept = 0, fracKept = 0, dropped = 0, fracDropped = 0;
    p = Digits(p, end, mantissa, intKept, dropped);
    if (p < end && *p == '.')
        p = Digits(p + 1, end, mantissa, fracKept, fracDropped);
    const bool anyDigit = intKept + fracKept + dropped + fracDropped > 0;
    int exponent = dropped - fracKept;
    if (anyDigit && p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        int e = 0;
        bool eDigit = false;
        for (; q < end && IsDigit(*q); ++q) {
            eDigit = true;
            if (e < 100000)
                e = e * 10 + (*q - '0');
        }
        if (eDigit) {
            exponent += minus ? -e : e;
            p = q;
        }
    }
    const bool exact = anyDigit && dropped + fracDropped == 0 &&
                       mantissa <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22;
    if (exact) {
        const double d = exponent < 0 ? static_cast<double>(mantissa) / kPow10[-exponent]
                                      : static_cast<double>(mantissa) * kPow10[exponent];
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // Halfway between two normal floats: the 29 bits a float drops are 1000...0.
        const bool halfway = (bits & ((std::uint64_t{1} << 29) - 1)) == (std::uint64_t{1} << 28);
        if ((d == 0.0 || (d >= 1.1754943508222875e-38 && d <= 3.4028234663852886e38)) && !halfway) {
            out = static_cast<float>(negative ? -d : d);
            return p;
        }
    }
    const char* from = start < end && *start == '+' ? start + 1 : start;
    const auto [next, ec] = std::from_chars(from, end, out);
    return ec == std::errc() ? next : nullptr;
}

// A whole index ("7", "-2"); null when there is none.
const char* ParseIndex(const char* p, const char* end, int& out) {
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    if (p == end || !IsDigit(*p))
        return nullptr;
    std::int64_t v = 0;
    for (; p < end && IsDigit(*p); ++p)
        if ((v = v * 10 + (*p - '0')) > 0x7fffffff)
            return nullptr;
    out = static_cast<int>(negative ? -v : v);
    return p;
}

// A position in the text, always inside one line: reads stop at the line's end.
struct Cursor {
    const char* p;
    const char* lineEnd;

    void SkipSpaces() {
        while (p < lineEnd && IsSpace(*p)) ++p;
    }
    bool AtEnd() {
        SkipSpaces();
        return p == lineEnd;
    }
    std::string_view Word() {
        SkipSpaces();
        const char* b = p;
        while (p < lineEnd && !IsSpace(*p)) ++p;
        return {b, static_cast<std::size_t>(p - b)};
    }
    // A finite number ending at a space or the line's end.
    bool Float(float& out) {
        SkipSpaces();
        const char* next = ParseFloat(p, lineEnd, out);
        if (!next || (next < lineEnd && !IsSpace(*next)) || !std::isfinite(out))
            return false;
        p = next;
        return true;
    }
    // One face corner ("7", "7/3", "7//2", "7/3/2", negative counting back), ending at a
    // space or the line's end; 0 where an index is left out. The position is never left out,
    // and no index is 0.
    bool Corner(int idx[3]) {
        SkipSpaces();
        idx[1] = idx[2] = 0;
        const char* q = ParseIndex(p, lineEnd, idx[0]);
        if (!q || idx[0] == 0)
            return false;
        if (q < lineEnd && *q == '/') {
            ++q;
            if (q < lineEnd && *q != '/') {
                q = ParseIndex(q, lineEnd, idx[1]);
                if (!q || idx[1] == 0)
                    return false;
            }
            if (q < lineEnd && *q == '/') {
                q = ParseIndex(q + 1, lineEnd, idx[2]);
                if (!q || idx[2] == 0)
                    return false;
            }
        }
        if (q < lineEnd && !IsSpace(*q))
            return false;
        p = q;
        return true;
    }
};

// A corner's key: position, UV and normal index (-1: none).
struct Corner {
    int p, t, n;
    bool operator==(const Corner&) const = default;
};
struct CornerHash {
    std::size_t operator()(const Corner& c) const {
        std::uint64_t h = static_cast<std::uint32_t>(c.p);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.t);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.n);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

}  // namespace

Result<ModelData> ReadObj(const std::string& path) {
    ModelData out;
    std::string err;
    FileBytes text;
    if (Result<> opened = text.Open(path); !opened)
        return Fail(opened.error());
    // Sizes for the arrays, guessed from the file's length (a face line is about 30 bytes).
    const std::size_t guess = text.size() / 64;
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    v.reserve(guess);
    // One vertex per distinct position/UV/normal triple, in first-use order, shared by every
    // group: the slicing tool's vertex counts depend on it. Most files use each position with
    // one UV and normal, so the first corner of each position is found by its index; other
    // triples go to a hash table.
    struct FirstCorner {
        int corner = -1, t = -1, n = -1;
    };
    std::vector<FirstCorner> firstCorner;
    std::unordered_map<Corner, int, CornerHash> otherCorners;
    std::vector<Corner> corners;
    corners.reserve(guess);
    std::map<std::string, int, std::less<>> materialIndex;
    MeshData mesh;
    mesh.name = std::filesystem::path(path).stem().string();
    mesh.primitives.emplace_back();
    mesh.primitives.back().indices.reserve(guess * 3);
    std::vector<std::uint32_t> face;
    bool anyT = false, anyN = false;
    int lineNo = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        ++lineNo;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
        Cursor c{p, nl ? nl : end};
        p = nl ? nl + 1 : end;
        auto bad = [&](const char* what) {
            err = "line " + std::to_string(lineNo) + ": " + what;
            return Fail(err);
        };
        const std::string_view tag = c.Word();
        if (tag.empty() || tag[0] == '#')
            continue;
        if (tag == "v") {
            Vec3 q;
            if (!c.Float(q.x) || !c.Float(q.y) || !c.Float(q.z))
                return bad("a vertex needs three finite numbers");
            v.push_back(q);
        } else if (tag == "vt") {
            Vec2 t(0.0f);
            if (!c.Float(t.x) || (!c.AtEnd() && !c.Float(t.y)))
                return bad("a texture coordinate needs one or two finite numbers");
            vt.push_back(t);
        } else if (tag == "vn") {
            Vec3 n;
            if (!c.Float(n.x) || !c.Float(n.y) || !c.Float(n.z))
                return bad("a normal needs three finite numbers");
            vn.push_back(n);
        } else if (tag == "f") {
            face.clear();
            while (!c.AtEnd()) {
                int idx[3];
                if (!c.Corner(idx))
                    return bad("a face corner is not a number");
                auto resolve = [](int i, std::size_t n) {
                    return i < 0 ? static_cast<int>(n) + i : i - 1;
                };
                const Corner key{resolve(idx[0], v.size()),
                                 idx[1] ? resolve(idx[1], vt.size()) : -1,
                                 idx[2] ? resolve(idx[2], vn.size()) : -1};
                if (key.p < 0 || key.p >= static_cast<int>(v.size()) ||
                    key.t >= static_cast<int>(vt.size()) || key.n >= static_cast<int>(vn.size()) ||
                    (idx[1] && key.t < 0) || (idx[2] && key.n < 0))
                    return bad("a face names a vertex that does not exist");
                anyT |= key.t >= 0;
                anyN |= key.n >= 0;
                if (firstCorner.size() < v.size())
                    firstCorner.resize(v.size());
                FirstCorner& first = firstCorner[static_cast<std::size_t>(key.p)];
                int corner;
                if (first.corner < 0) {
                    first = {static_cast<int>(corners.size()), key.t, key.n};
                    corner = first.corner;
                    corners.push_back(key);
                } else if (first.t == key.t && first.n == key.n) {
                    corner = first.corner;
                } else {
                    auto [it, isNew] = otherCorners.emplace(key, static_cast<int>(corners.size()));
                    if (isNew)
                        corners.push_back(key);
                    corner = it->second;
                }
                face.push_back(static_cast<std::uint32_t>(corner));
            }
            if (face.size() < 3)
                return bad("a face needs three corners");
            auto& tri = mesh.primitives.back().indices;
            for (std::size_t k = 1; k + 1 < face.size(); ++k) {
                tri.push_back(face[0]);
                tri.push_back(face[k]);
                tri.push_back(face[k + 1]);
            }
        } else if (tag == "usemtl" || tag == "g" || tag == "o") {
            const int material = mesh.primitives.back().material;
            if (!mesh.primitives.back().indices.empty()) {
                mesh.primitives.emplace_back();
                mesh.primitives.back().material = material;  // a new group keeps the material
            }
            if (tag == "usemtl") {
                c.SkipSpaces();
                std::string_view name(c.p, static_cast<std::size_t>(c.lineEnd - c.p));
                while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
                auto it = materialIndex.find(name);
                if (it == materialIndex.end()) {
                    it = materialIndex
                             .emplace(std::string(name), static_cast<int>(out.materials.size()))
                             .first;
                    MaterialData m;
                    m.name = std::string(name);
                    out.materials.push_back(std::move(m));
                }
                mesh.primitives.back().material = it->second;
            }
        }
    }
    if (mesh.primitives.back().indices.empty() && mesh.primitives.size() > 1)
        mesh.primitives.pop_back();
    if (corners.empty()) {
        err = "the file holds no faces";
        return Fail(err);
    }
    mesh.positions.resize(corners.size());
    if (anyT)
        mesh.uvs[0].resize(corners.size());
    if (anyN)
        mesh.normals.resize(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Corner& k = corners[i];
        mesh.positions[i] = v[static_cast<std::size_t>(k.p)];
        if (anyT)
            mesh.uvs[0][i] = k.t >= 0 ? vt[static_cast<std::size_t>(k.t)] : Vec2(0.0f);
        if (anyN)
            mesh.normals[i] = k.n >= 0 ? vn[static_cast<std::size_t>(k.n)] : Vec3(0, 1, 0);
    }
    NodeData node;
    node.name = mesh.name;
    node.mesh = 0;
    out.nodes.push_back(node);
    out.roots.push_back(0);
    out.meshes.push_back(std::move(mesh));
    return out;
}

}  // namespace sd::model::detail
