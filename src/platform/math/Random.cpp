#include <random>

#include "platform/math/Math.h"

namespace sd {
namespace {
struct Generator {
    std::uint64_t seed = 0;
    std::mt19937_64 engine{0};
};
Generator& Gen() {
    static Generator g;
    return g;
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    Gen().seed = seed;
    Gen().engine.seed(seed);
}

std::uint64_t Random::CurrentSeed() {
    return Gen().seed;
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Drawn by hand rather than with std::uniform_int_distribution so a seed repeats the same
    // fight on every standard library.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do {
        r = Gen().engine();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 includes both 0 and 1.
    std::uint64_t r = Gen().engine() >> 40;
    return static_cast<float>(static_cast<double>(r) / 16777215.0);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

}  // namespace sd
