// Wavefront OBJ in one pass over the whole file in memory. The text is walked without line
// splitting: every scan stops at a byte it does not want, and the text handed to the parser
// always ends with '\n', which no scan wants, so a scan never runs off the text (the last
// line, when it lacks its '\n', is parsed from a short copy that has one). Numbers and indices
// are read eight bytes at a time, with no branch per digit, wherever the text has that many
// bytes left; nothing is allocated per line, and each new vertex is written to the mesh when
// first seen.
#include "platform/model/detail/ObjReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string_view>
#include <type_traits>

#include "platform/model/detail/FileBytes.h"

namespace sd::model::detail {

namespace {

// Byte classes, looked up: one load and test whatever the class.
enum : std::uint8_t { kSpace = 1, kBreak = 2, kDigit = 4 };
constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> c{};
    for (const char s : {' ', '\t', '\r'}) c[static_cast<unsigned char>(s)] = kSpace | kBreak;
    c['\n'] = kBreak;
    for (int d = '0'; d <= '9'; ++d) c[static_cast<std::size_t>(d)] = kDigit;
    return c;
}();

[[gnu::always_inline]] inline bool IsSpace(char c) {
    return kClass[static_cast<unsigned char>(c)] & kSpace;
}
// A space or the line's end: what must follow every number and corner.
[[gnu::always_inline]] inline bool IsBreak(char c) {
    return kClass[static_cast<unsigned char>(c)] & kBreak;
}
[[gnu::always_inline]] inline bool IsDigit(char c) {
    return kClass[static_cast<unsigned char>(c)] & kDigit;
}
[[gnu::always_inline]] inline const char* SkipSpaces(const char* p) {
    // Words are mostly parted by one space.
    if (p[0] == ' ' && !IsSpace(p[1]))
        return p + 1;
    while (IsSpace(*p)) ++p;
    return p;
}

// Exact powers of ten in double, and in integers for up to sixteen digits.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::array<std::uint64_t, 17> kPow10Int = [] {
    std::array<std::uint64_t, 17> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

[[gnu::always_inline]] inline std::uint64_t Load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// How many of the eight bytes of `word` (the first in the lowest byte) are digits before the
// first that is not; 8 when all are. A byte's high bit is set where it is below '0' or
// above '9'; carries and borrows only move towards later bytes, so the first flagged byte is
// the first non-digit.
[[gnu::always_inline]] inline int LeadingDigits(std::uint64_t word) {
    const std::uint64_t nonDigit = ((word + 0x46 * kOnes) | (word - '0' * kOnes)) & (0x80 * kOnes);
    return std::countr_zero(nonDigit) >> 3;
}

// The value of the first `count` (0..8) digits of `word`. Shifted up, the bytes before them
// read as leading zeros; then pairs, fours and the eight are summed by multiplication.
[[gnu::always_inline]] inline std::uint64_t DigitsValue(std::uint64_t word, int count) {
    if (count == 0)
        return 0;
    word = (word << ((64 - 8 * count) & 63)) & (0x0F * kOnes);
    word = (word * 2561) >> 8 & 0x00FF00FF00FF00FFull;
    word = (word * 6553601) >> 16 & 0x0000FFFF0000FFFFull;
    return (word * 42949672960001) >> 32;
}

// The run of up to sixteen digits at `p`, whose sixteen bytes must be readable: its length
// (16: it may go on) and its value.
[[gnu::always_inline]] inline int DigitRun(const char* p, std::uint64_t& value) {
    const std::uint64_t first = Load8(p);
    const int count = LeadingDigits(first);
    if (count < 8) {
        value = DigitsValue(first, count);
        return count;
    }
    const std::uint64_t second = Load8(p + 8);
    const int more = LeadingDigits(second);
    value = DigitsValue(first, 8) * kPow10Int[static_cast<std::size_t>(more)] +
            DigitsValue(second, more);
    return 8 + more;
}

// `d` (not negative), the double nearest a decimal, rounded to the float nearest that decimal;
// false when that may differ: `d` halfway between two floats, or outside the normal floats
// (where the halfway test below does not hold) but not zero.
[[gnu::always_inline]] inline bool NearestFloat(double d, bool negative, float& out) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // Halfway between two normal floats: the 29 bits a float drops are 1000...0.
    const bool halfway = (bits & ((std::uint64_t{1} << 29) - 1)) == (std::uint64_t{1} << 28);
    // The smallest and largest normal float as doubles; their bit patterns order as they do.
    constexpr std::uint64_t kMin = 0x3810000000000000ull, kMax = 0x47EFFFFFE0000000ull;
    if ((bits != 0 && bits - kMin > kMax - kMin) || halfway)
        return false;
    out = static_cast<float>(negative ? -d : d);
    return true;
}

// The float nearest `mantissa` * 10^exponent, as std::from_chars rounds the decimal it came
// from, when one double multiplication or division gives it; false when it does not. With mantissa
// below 2^53 and the power at most 10^22, both operands are exact and the operation rounds once;
// that double then rounds to the same float as the decimal itself unless it lies exactly halfway
// between two floats.
[[gnu::always_inline]] inline bool ExactFloat(std::uint64_t mantissa, std::ptrdiff_t exponent,
                                              bool negative, float& out) {
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22)
        return false;
    return NearestFloat(exponent < 0 ? static_cast<double>(mantissa) / kPow10[-exponent]
                                     : static_cast<double>(mantissa) * kPow10[exponent],
                        negative, out);
}

// ParseFloat for any text: a digit at a time, with exponents, and std::from_chars for what
// ExactFloat cannot give (long mantissas, big exponents, halfway cases, "nan", "inf").
[[gnu::noinline]] const char* ParseAnyFloat(const char* p, const char* end, float& out) {
    const char* const start = p;
    const bool negative = *p == '-';
    p += *p == '-' || *p == '+';
    std::uint64_t mantissa = 0;
    std::ptrdiff_t digits = 0, fracDigits = 0;
    // Past 19 digits the mantissa wraps; such numbers go to std::from_chars.
    for (; IsDigit(*p); ++p, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (*p == '.')
        for (++p; IsDigit(*p); ++p, ++digits, ++fracDigits)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    std::ptrdiff_t exponent = -fracDigits;
    if ((*p == 'e' || *p == 'E') && digits > 0) {
        const char* q = p + 1;
        const bool minus = *q == '-';
        q += *q == '-' || *q == '+';
        if (IsDigit(*q)) {
            std::ptrdiff_t e = 0;
            for (; IsDigit(*q); ++q)
                if (e < 100000)
                    e = e * 10 + (*q - '0');
            exponent += minus ? -e : e;
            p = q;
        }
    }
    if (digits > 0 && digits <= 19 && ExactFloat(mantissa, exponent, negative, out))
        return p;
    const char* from = *start == '+' ? start + 1 : start;
    const auto [next, ec] = std::from_chars(from, end, out);
    return ec == std::errc() && std::isfinite(out) ? next : nullptr;
}

// A decimal number as a float, rounded as std::from_chars rounds it; null when there is no
// number or it is not finite. The usual form, "-12.375" with at most fifteen digits on either
// side of the point, is read a word at a time with no branch per digit; anything else (a '+',
// an exponent, a number near the end of the text) goes to ParseAnyFloat.
[[gnu::always_inline]] inline const char* ParseFloat(const char* p, const char* end, float& out) {
    if (end - p < 36)
        return ParseAnyFloat(p, end, out);
    const bool negative = *p == '-';
    const char* q = p + negative;
    std::uint64_t whole, frac = 0;
    // Most coordinates have one digit before the point.
    const int wholeDigits = IsDigit(q[0]) && q[1] == '.'
                                ? (whole = static_cast<unsigned>(q[0] - '0'), 1)
                                : DigitRun(q, whole);
    q += wholeDigits;
    int fracDigits = 0;
    if (*q == '.') {
        fracDigits = DigitRun(q + 1, frac);
        q += 1 + fracDigits;
    }
    const int digits = wholeDigits + fracDigits;
    // Up to fifteen digits the mantissa is below 2^53 and the power of ten exact.
    if (static_cast<unsigned>(digits - 1) >= 15u || (*q | 0x20) == 'e' ||
        !NearestFloat(
            static_cast<double>(whole * kPow10Int[static_cast<std::size_t>(fracDigits)] + frac) /
                kPow10[fracDigits],
            negative, out))
        return ParseAnyFloat(p, end, out);
    return q;
}

// A whole index ("7", "-2") that fits an int; null when there is none. Digit by digit: for
// negative indices, long runs (leading zeros, or too big) and the end of the text.
[[gnu::noinline]] const char* ParseAnyIndex(const char* p, int& out) {
    const bool negative = *p == '-';
    p += negative;
    std::int64_t v = 0;
    if (!IsDigit(*p))
        return nullptr;
    for (; IsDigit(*p); ++p)
        if ((v = v * 10 + (*p - '0')) > 0x7fffffff)
            return nullptr;
    out = static_cast<int>(negative ? -v : v);
    return p;
}
// The same, up to seven digits read as one word.
[[gnu::always_inline]] inline const char* ParseIndex(const char* p, const char* end, int& out) {
    if (end - p < 8)
        return ParseAnyIndex(p, out);
    const std::uint64_t word = Load8(p);
    const int count = LeadingDigits(word);
    if (count == 0 || count == 8)
        return ParseAnyIndex(p, out);
    out = static_cast<int>(DigitsValue(word, count));
    return p + count;
}

// The index of `length` (1..7) bytes at `p` is followed by "/", itself, "/", itself and no
// further digit; the 32 bytes from `p` must be readable.
[[gnu::always_inline]] inline bool SameIndexThrice(const char* p, std::size_t length) {
    const std::uint64_t mask = (std::uint64_t{1} << (8 * length)) - 1;
    const std::uint64_t index = Load8(p) & mask;
    return p[length] == '/' && p[2 * length + 1] == '/' &&
           (Load8(p + length + 1) & mask) == index && (Load8(p + 2 * length + 2) & mask) == index &&
           !IsDigit(p[3 * length + 2]);
}

// A growing list of plain values in one malloc'd block, grown by realloc: a large block grows
// by having its pages remapped rather than copied, so the long lists of a big file are neither
// copied nor faulted in twice as they grow.
template <class T>
class PodList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodList() = default;
    PodList(const PodList&) = delete;
    PodList& operator=(const PodList&) = delete;
    ~PodList() { std::free(data_); }

    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    void push_back(const T& value) {
        if (size_ == capacity_)
            Grow();
        data_[size_++] = value;
    }
    void resize(std::size_t size, const T& value) {
        while (size_ < size) push_back(value);
    }

private:
    void Grow() {
        const std::size_t capacity = capacity_ < 1024 ? 1024 : capacity_ * 2;
        void* grown = std::realloc(data_, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};

// A position as read, and the first corner that used it: most files use each position with
// one UV and normal, so that corner is found beside the position itself; the position's other
// corners go to the CornerTable. The first corner's UV and normal indices are kept in
// ObjParser::firstUse_, unless they are the position's own index (files whose three lists run
// in step), which needs no room.
struct Position {
    Vec3 p;
    int corner;  // -1: not used yet
};
struct FirstUse {
    int t, n;  // -1: none
    bool operator==(const FirstUse&) const = default;
};

// The corners whose position was first used with another UV or normal, by their index triple:
// open addressing over a power-of-two table, never more than half full.
class CornerTable {
public:
    // The corner of (p, t, n); when there is none yet it becomes `next`, which comes back.
    int FindOrAdd(int p, int t, int n, int next) {
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        std::size_t i = Hash(p, t, n) & mask_;
        for (;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.corner < 0) {
                s = {p, t, n, next};
                ++count_;
                return next;
            }
            if (s.p == p && s.t == t && s.n == n)
                return s.corner;
        }
    }

private:
    struct Slot {
        int p, t, n, corner;  // corner -1: empty
    };
    static std::size_t Hash(int p, int t, int n) {
        std::uint64_t h =
            static_cast<std::uint32_t>(p) | std::uint64_t{static_cast<std::uint32_t>(t)} << 32;
        h = (h ^ static_cast<std::uint32_t>(n) * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 4096 : 2 * slots_.size(), Slot{0, 0, 0, -1});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.corner < 0)
                continue;
            std::size_t i = Hash(s.p, s.t, s.n) & mask_;
            while (slots_[i].corner >= 0) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0, mask_ = 0;
};

class ObjParser {
public:
    explicit ObjParser(ModelData& out, MeshData& mesh) : out_(out), mesh_(mesh) {
        mesh_.primitives.emplace_back();
    }

    // Parses the lines of [p, end), which ends with '\n'. Fails with the line and reason.
    Result<> Lines(const char* p, const char* const end);

private:
    Result<> Bad(const char* what) const {
        return Fail("line " + std::to_string(lineNo_) + ": " + what);
    }
    // A finite number after spaces, ending at a break; null when there is none.
    [[gnu::always_inline]] static const char* Float(const char* p, const char* end, float& out) {
        p = ParseFloat(SkipSpaces(p), end, out);
        return p && IsBreak(*p) ? p : nullptr;
    }
    const char* Face(const char* p, const char* end, const char*& error);
    const char* Group(const char* p, const char* end, std::string_view tag);
    void ReserveForFaces(const char* line, const char* end);
    int NewVertex(int p, int t, int n);

    ModelData& out_;
    MeshData& mesh_;
    PodList<Position> v_;
    // Parallel to v_ once some position's first corner is not in step with it (and as far as
    // such a position); kInStep (and positions past its end) stand for (own index, own index).
    static constexpr FirstUse kInStep{-2, -2};
    PodList<FirstUse> firstUse_;
    PodList<Vec2> vt_;
    PodList<Vec3> vn_;
    CornerTable others_;
    std::map<std::string, int, std::less<>> materialIndex_;
    int lineNo_ = 0;
    bool reserved_ = false;
};

Result<> ObjParser::Lines(const char* p, const char* const end) {
    while (p < end) {
        ++lineNo_;
        const char* const line = p;
        p = SkipSpaces(p);
        // p[1] exists unless p is at the final '\n', and p[2] unless p[1] is a '\n'.
        if (p[0] == 'v' && IsBreak(p[1])) {
            Position q{{}, -1};
            if (!(p = Float(p + 1, end, q.p.x)) || !(p = Float(p, end, q.p.y)) ||
                !(p = Float(p, end, q.p.z)))
                return Bad("a vertex needs three finite numbers");
            v_.push_back(q);
        } else if (p[0] == 'f' && IsBreak(p[1])) {
            if (!reserved_)
                ReserveForFaces(line, end);
            const char* error = nullptr;
            if (!(p = Face(p + 1, end, error)))
                return Bad(error);
        } else if (p[0] == 'v' && p[1] == 't' && IsBreak(p[2])) {
            Vec2 t(0.0f);
            if (!(p = Float(p + 2, end, t.x)) ||
                (*SkipSpaces(p) != '\n' && !(p = Float(p, end, t.y))))
                return Bad("a texture coordinate needs one or two finite numbers");
            vt_.push_back(t);
        } else if (p[0] == 'v' && p[1] == 'n' && IsBreak(p[2])) {
            Vec3 n;
            if (!(p = Float(p + 2, end, n.x)) || !(p = Float(p, end, n.y)) ||
                !(p = Float(p, end, n.z)))
                return Bad("a normal needs three finite numbers");
            vn_.push_back(n);
        } else if (p[0] != '\n' && p[0] != '#') {
            const char* const tagBegin = p;
            while (!IsBreak(*p)) ++p;
            p = Group(p, end, {tagBegin, static_cast<std::size_t>(p - tagBegin)});
        }
        // What is left of the line (a fourth number, a comment) is not read.
        if (*p != '\n')
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        ++p;
    }
    return Ok();
}

// The face's corners, fanned into triangles; null with `error` set when it is broken.
const char* ObjParser::Face(const char* p, const char* end, const char*& error) {
    const int vCount = static_cast<int>(v_.size()), tCount = static_cast<int>(vt_.size()),
              nCount = static_cast<int>(vn_.size());
    // A corner's index as a 0-based one, counting back from the end when negative: out of
    // range (and so refused) when it names nothing.
    auto resolve = [](int i, int count) { return i < 0 ? count + i : i - 1; };
    std::vector<std::uint32_t>& tri = mesh_.primitives.back().indices;
    std::uint32_t first = 0, previous = 0;
    int corners = 0;
    for (;;) {
        p = SkipSpaces(p);
        if (*p == '\n')
            break;
        // One corner: "7", "7/3", "7//2", "7/3/2"; no index is 0 and the position is never
        // left out.
        error = "a face corner is not a number";
        int idx[3] = {0, 0, 0};
        const char* const text = p;
        p = ParseIndex(p, end, idx[0]);
        if (!p || idx[0] == 0)
            return nullptr;
        const std::size_t length = static_cast<std::size_t>(p - text);
        if (end - text >= 32 && length < 8 && SameIndexThrice(text, length)) {
            // "7/7/7", as files whose three lists run in step write every corner.
            idx[1] = idx[2] = idx[0];
            p += 2 * length + 2;
        } else if (*p == '/') {
            ++p;
            if (*p != '/') {
                p = ParseIndex(p, end, idx[1]);
                if (!p || idx[1] == 0)
                    return nullptr;
            }
            if (*p == '/') {
                p = ParseIndex(p + 1, end, idx[2]);
                if (!p || idx[2] == 0)
                    return nullptr;
            }
        }
        if (!IsBreak(*p))
            return nullptr;
        const int vi = resolve(idx[0], vCount);
        const int ti = idx[1] ? resolve(idx[1], tCount) : -1;
        const int ni = idx[2] ? resolve(idx[2], nCount) : -1;
        // Unsigned compares: a negative index is out of range too.
        if (static_cast<unsigned>(vi) >= static_cast<unsigned>(vCount) ||
            (idx[1] && static_cast<unsigned>(ti) >= static_cast<unsigned>(tCount)) ||
            (idx[2] && static_cast<unsigned>(ni) >= static_cast<unsigned>(nCount))) {
            error = "a face names a vertex that does not exist";
            return nullptr;
        }
        const auto at = static_cast<std::size_t>(vi);
        Position& pos = v_[at];
        const bool inStep = ti == vi && ni == vi;
        int corner;
        if (pos.corner < 0) {
            if (!inStep) {
                firstUse_.resize(at + 1, kInStep);
                firstUse_[at] = {ti, ni};
            } else if (at < firstUse_.size()) {
                firstUse_[at] = kInStep;
            }
            corner = pos.corner = NewVertex(vi, ti, ni);
        } else if (at < firstUse_.size() && !(firstUse_[at] == kInStep)
                       ? firstUse_[at] == FirstUse{ti, ni}
                       : inStep) {
            corner = pos.corner;
        } else {
            const int next = static_cast<int>(mesh_.positions.size());
            corner = others_.FindOrAdd(vi, ti, ni, next);
            if (corner == next)
                corner = NewVertex(vi, ti, ni);
        }
        if (corner < 0) {
            error = "the file has more than 2^31 vertices";
            return nullptr;
        }
        const auto c = static_cast<std::uint32_t>(corner);
        if (corners >= 2) {
            tri.push_back(first);
            tri.push_back(previous);
            tri.push_back(c);
        } else if (corners == 0) {
            first = c;
        }
        previous = c;
        ++corners;
    }
    if (corners < 3) {
        error = "a face needs three corners";
        return nullptr;
    }
    return p;
}

// One vertex per distinct position/UV/normal triple, in first-use order, shared by every
// group: the slicing tool's vertex counts depend on it. The UV and normal lists are either
// empty (no corner so far had one) or as long as the positions, with (0, 0) and (0, 1, 0)
// standing in for a corner that has none. -1 when the vertex indices would overflow.
int ObjParser::NewVertex(int p, int t, int n) {
    const std::size_t index = mesh_.positions.size();
    if (index >= 0x7fffffff)
        return -1;
    mesh_.positions.push_back(v_[static_cast<std::size_t>(p)].p);
    auto& uvs = mesh_.uvs[0];
    if (t >= 0) {
        if (uvs.size() < index)
            uvs.resize(index, Vec2(0.0f));
        uvs.push_back(vt_[static_cast<std::size_t>(t)]);
    } else if (!uvs.empty()) {
        uvs.push_back(Vec2(0.0f));
    }
    auto& normals = mesh_.normals;
    if (n >= 0) {
        if (normals.size() < index)
            normals.resize(index, Vec3(0, 1, 0));
        normals.push_back(vn_[static_cast<std::size_t>(n)]);
    } else if (!normals.empty()) {
        normals.push_back(Vec3(0, 1, 0));
    }
    return static_cast<int>(index);
}

// At the first face: room for the mesh, guessed from what has been read so far (about one
// vertex per position) and from a face line halfway through the rest of the text, whose
// indices have about as many digits as most (the first faces' indices are short). Room given
// and not used costs address space only.
void ObjParser::ReserveForFaces(const char* line, const char* end) {
    reserved_ = true;
    const std::size_t vertices = std::max({v_.size(), vt_.size(), vn_.size()});
    mesh_.positions.reserve(vertices + vertices / 16);
    if (vt_.size())
        mesh_.uvs[0].reserve(vertices + vertices / 16);
    if (vn_.size())
        mesh_.normals.reserve(vertices + vertices / 16);
    const std::size_t rest = static_cast<std::size_t>(end - line);
    const char* sample = line + rest / 2;
    sample = static_cast<const char*>(std::memchr(sample, '\n', end - sample)) + 1;
    if (sample >= end || sample[0] != 'f')
        sample = line;
    std::size_t corners = 0;
    const char* q = sample + 1;
    for (; *q != '\n'; ++q) corners += IsSpace(q[0]) && !IsBreak(q[1]);
    if (corners >= 3) {
        // An eighth more, as a list that runs out doubles (copied, and its pages touched
        // twice), while room never used is never touched.
        const std::size_t guess =
            3 * (corners - 2) * rest / static_cast<std::size_t>(q + 1 - sample);
        mesh_.primitives.back().indices.reserve(guess + guess / 8);
    }
}

// A group, object or material change starts a primitive; other lines are not read.
const char* ObjParser::Group(const char* p, const char* end, std::string_view tag) {
    if (tag != "usemtl" && tag != "g" && tag != "o")
        return p;
    const int material = mesh_.primitives.back().material;
    if (!mesh_.primitives.back().indices.empty()) {
        mesh_.primitives.emplace_back();
        mesh_.primitives.back().material = material;  // a new group keeps the material
    }
    if (tag == "usemtl") {
        p = SkipSpaces(p);
        const char* nameEnd =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        std::string_view name(p, static_cast<std::size_t>(nameEnd - p));
        while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
        auto it = materialIndex_.find(name);
        if (it == materialIndex_.end()) {
            it = materialIndex_.emplace(std::string(name), static_cast<int>(out_.materials.size()))
                     .first;
            MaterialData m;
            m.name = std::string(name);
            out_.materials.push_back(std::move(m));
        }
        mesh_.primitives.back().material = it->second;
        p = nameEnd;
    }
    return p;
}

}  // namespace

Result<ModelData> ReadObj(const std::string& path) {
    FileBytes text;
    if (Result<> opened = text.Open(path); !opened)
        return Fail(opened.error());
    ModelData out;
    MeshData mesh;
    mesh.name = std::filesystem::path(path).stem().string();
    {
        ObjParser parser(out, mesh);
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        // The text up to its last '\n', then the rest (a last line without one) from a copy
        // that has one.
        const char* split = end;
        while (split > begin && split[-1] != '\n') --split;
        if (Result<> r = parser.Lines(begin, split); !r)
            return Fail(r.error());
        if (split < end) {
            const std::string last = std::string(split, end) + '\n';
            if (Result<> r = parser.Lines(last.data(), last.data() + last.size()); !r)
                return Fail(r.error());
        }
    }
    if (mesh.primitives.back().indices.empty() && mesh.primitives.size() > 1)
        mesh.primitives.pop_back();
    if (mesh.positions.empty())
        return Fail("the file holds no faces");
    NodeData node;
    node.name = mesh.name;
    node.mesh = 0;
    out.nodes.push_back(node);
    out.roots.push_back(0);
    out.meshes.push_back(std::move(mesh));
    return out;
}

}  // namespace sd::model::detail
