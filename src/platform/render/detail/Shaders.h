/*
 * Holds the shader text for scene geometry, depth, full-screen passes and the 2D overlay. The
 * scene vertex stage blends up to four bone matrices, using `uModel` for a bone index past the
 * skin and for a vertex without weights, and hands its outputs to the scene fragment stage. The
 * full-screen vertex stage supplies the `vUv` that the bright, blur and composite stages read. The
 * names and types of `in` and `out` variables must match between paired stages.
 */
#pragma once
// The renderer's GLSL, one source per stage for desktop GL 3.3 core and GLSL ES 3.00: only the
// version line differs (see Header()). Render layer only.

namespace sd::detail::shaders {

// The sources carry no version line of their own; GLSL wants it before any other code, so a header
// goes in front of each.
inline constexpr const char* kDesktopHeader = "#version 330 core\n";
// ES gives fragment floats and `sampler2DShadow` no default precision, so the fragment sources
// would not compile without these lines.
inline constexpr const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// Bone matrices live in a float texture, four texels a matrix, 1024 texels a row: the bone
// list has no small limit because every cut through a skinned mesh appends cloned bones.
inline constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUv;
layout(location = 6) in vec4 aBoneIndex;
layout(location = 7) in vec4 aBoneWeight;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform int uSkinned;
uniform int uSkinOffset;
uniform int uSkinCount;
uniform sampler2D uBones;
uniform vec4 uUvST;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;

mat4 BoneMatrix(int i) {
    int t = (uSkinOffset + i) * 4;
    ivec2 c = ivec2(t % 1024, t / 1024);
    return mat4(texelFetch(uBones, c, 0), texelFetch(uBones, c + ivec2(1, 0), 0),
                texelFetch(uBones, c + ivec2(2, 0), 0), texelFetch(uBones, c + ivec2(3, 0), 0));
}

void main() {
    mat4 m = uModel;
    if (uSkinned != 0) {
        mat4 s = mat4(0.0);
        float total = 0.0;
        for (int k = 0; k < 4; ++k) {
            float w = aBoneWeight[k];
            if (w == 0.0) continue;
            int b = int(aBoneIndex[k] + 0.5);
            s += (b < uSkinCount ? BoneMatrix(b) : uModel) * w;
            total += w;
        }
        if (total != 0.0) m = s;
    }
    vec4 world = m * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(m) * aNormal;
    vColor = aColor;
    // Mesh UVs start at the image's bottom-left; texture rows are stored from the top.
    vec2 uv = aUv * uUvST.zw + uUvST.xy;
    vUv = vec2(uv.x, 1.0 - uv.y);
    vShadow = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// `uMode` 0 is lit, 1 unlit, and any other value multiplies alpha into the colour and writes 1 in
// its place. Shadow() averages nine taps, with a bias growing from 0.0008 facing the light to
// 0.004 edge-on; points outside the map count as lit. Shadow dims only direct light: full shadow
// at strength 0.8 leaves 1 - 0.8 = 0.2 of it. Back faces flip their normal, so both sides of an
// open surface are shaded.
inline constexpr const char* kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadow;
uniform int uMode;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uMainTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uShadows;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
layout(location = 0) out vec4 fragColor;

float Shadow(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = mix(0.004, 0.0008, ndl);
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * texel, p.z - bias));
    return lit / 9.0;
}

void main() {
    vec4 base = texture(uMainTex, vUv) * uColor * vColor;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, -uLightDir), 0.0);
        float sh = uShadows != 0 ? Shadow(ndl) : 1.0;
        float direct = ndl * (1.0 - uShadowStrength * (1.0 - sh));
        fragColor = vec4(base.rgb * (uAmbient + uLightColor * direct) + uEmission, base.a);
    } else if (uMode == 1) {
        fragColor = vec4(base.rgb + uEmission, base.a);
    } else {
        fragColor = vec4((base.rgb + uEmission) * base.a, 1.0);
    }
}
)";

// Depth comes from the rasteriser, so the colour is a constant.
inline constexpr const char* kDepthFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Needs no vertex buffer, just a draw of three vertices: ids 0, 1, 2 land on (-1, -1), (3, -1),
// (-1, 3), one triangle that covers the whole screen with `vUv` running 0 to 1 across it.
inline constexpr const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Subtracts the threshold per channel instead of cutting at it, so glow grows smoothly from zero:
// 1.5 over a threshold of 1 leaves 0.5.
inline constexpr const char* kBrightFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform float uThreshold;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    fragColor = vec4(max(c - vec3(uThreshold), vec3(0.0)), 1.0);
}
)";

// Blurs along `uStep` only, so a full blur takes one pass per axis. The centre weight plus twice
// the other four comes to about 1, which keeps the brightness; changed weights must keep that sum.
inline constexpr const char* kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
layout(location = 0) out vec4 fragColor;
void main() {
    float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec3 c = texture(uSource, vUv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(uSource, vUv + uStep * float(i)).rgb * w[i];
        c += texture(uSource, vUv - uStep * float(i)).rgb * w[i];
    }
    fragColor = vec4(c, 1.0);
}
)";

// The sum is capped per channel: 0.9 + 0.5 * 0.4 = 1.1 is written as 1.
inline constexpr const char* kCompositeFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomStrength;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb + texture(uBloom, vUv).rgb * uBloomStrength;
    fragColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// Positions share the units of `uScreen`, with the origin at the bottom-left: x = 200 of 800 gives
// -0.5. UVs pass through unflipped, unlike the scene's.
inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace sd::detail::shaders
