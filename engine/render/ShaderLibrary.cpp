/*
 * Holds the GLSL text of the renderer's built-in shaders and puts complete stage sources together
 * from it. MakeShaders pairs these texts with names, queues, material defaults and keywords in a
 * table that is built at the first call of All and then stays unchanged; Find searches it by name.
 * For one stage, Compose strings together the version line, the defines, the common code and the
 * shader's own text, in an order GLSL depends on. VariantKey names the result and filters keywords
 * with the same HasKeyword test, so a keyword the shader does not list changes neither source nor
 * key.
 */
#include "engine/render/ShaderLibrary.h"

#include <algorithm>

namespace Engine {

namespace {

// Shared by every stage: the frame's camera, the world bend, fog and the sky gradient.
const char* COMMON = R"GLSL(
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uBendPivot;
uniform vec4 uBend;     // curvature size, offset, sideways strength, downward strength
uniform vec4 uFog;      // start, end, on (1) or off (0)
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform vec4 uViewport; // x, y, width, height in pixels
uniform vec3 uLightDir; // the way the sunlight travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform mat4 uInvViewProj; // clip space back to the world, for the direction a pixel looks in
uniform vec4 uHorizon;     // sine of the elevation the sky's top colour is reached at, of the haze's depth below
                           // the horizon, clouds on (1)
uniform vec3 uGroundColor; // what lies below the horizon far away (the sea)
uniform mat4 uShadowMatrix; // bent world to the shadow map: xy its texture coordinates, z the depth
uniform vec4 uShadow;       // on (1) or off (0), darkness, one texel, the share of the map's edge that fades out

float FogFactor(vec3 worldPos)
{
    if (uFog.z < 0.5)
        return 0.0;
    float dist = length(worldPos - uCameraPos);
    return clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.0001), 0.0, 1.0);
}

// Beyond `offset` from the pivot along z the world slides sideways (by the sign of the size) and down,
// by the square of the distance. Logic and collisions never see this: it only moves what is drawn.
vec3 BendWorld(vec3 p)
{
    float d = max(abs(p.z - uBendPivot.z) - uBend.y, 0.0);
    float d2 = d * d;
    p.x += uBend.x * uBend.z * d2;
    p.y -= abs(uBend.x) * uBend.w * d2;
    return p;
}
)GLSL";

// Compose adds this to fragment stages alone, as gl_FragCoord does not exist in a vertex stage.
// ViewDirection takes the pixel to -1..1 within the viewport, unprojects it at the near and the
// far plane and subtracts; each point needs its own division by w first. In a viewport 800 wide
// that starts at x 0, x 400 becomes 0. BackgroundAt gives uSkyBottom at dir.y 0 from both
// branches, so the horizon shows no step, and max keeps the divisors above zero.
const char* FRAGMENT_COMMON = R"GLSL(
// The way this pixel looks, in the world.
vec3 ViewDirection()
{
    vec2 ndc = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(ndc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(ndc, 1.0, 1.0);
    return normalize(b.xyz / b.w - a.xyz / a.w);
}

// The background without clouds: the gradient above the horizon, haze at it, the sea's colour below it.
// Fog fades into this too, so whatever stands or ends far away (the sea's edge) meets it without a seam.
vec3 BackgroundAt(vec3 dir)
{
    float up = dir.y;
    if (up >= 0.0)
        return mix(uSkyBottom, uSkyTop, smoothstep(0.0, 1.0, clamp(up / max(uHorizon.x, 0.01), 0.0, 1.0)));
    return mix(uSkyBottom, uGroundColor, smoothstep(0.0, 1.0, clamp(-up / max(uHorizon.y, 0.001), 0.0, 1.0)));
}

// `toPoint`: from the camera to the fogged point (the vertex stage's, interpolated: no matrix per pixel).
vec3 ApplyFog(vec3 color, float fog, vec3 toPoint)
{
    if (fog <= 0.0)
        return color;
    return mix(color, BackgroundAt(normalize(toPoint)), fog);
}
)GLSL";

// Meshes drawn in instances: model matrix and tint per instance.
const char* MESH_VERTEX = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;

uniform vec4 _MainTex_ST;

out vec3 vLight; // sun and ambient light reaching the vertex
out vec3 vSun;   // the sun's part of it, which a shadow takes away
out vec3 vShadowPos;
out vec3 vToPoint;
out float vFog;
out vec2 vUV;
out vec4 vColor;

void main()
{
    vec3 world = (iModel * vec4(aPosition, 1.0)).xyz;
    vec3 bent = BendWorld(world);
    // Inverse transpose of a rotation-and-scale matrix, without inverting it: divide by the squared scales.
    mat3 m = mat3(iModel);
    vec3 invScale2 = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 n = normalize(m * (aNormal * invScale2));
    // Faces are flat, so light worked out at the corners is the light of the whole face.
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vSun = uLightColor * diffuse;
    vLight = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + vSun;
    // Faces turned from the sun are dark already: their shadow test would only add acne.
    vShadowPos = (uShadowMatrix * vec4(bent + n * 0.04, 1.0)).xyz;
    vFog = FogFactor(bent);
    vToPoint = bent - uCameraPos;
    vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor * iColor;
    gl_Position = uViewProj * vec4(bent, 1.0);
}
)GLSL";

// vLight already contains the full sun, so shadow is taken off again: vSun times the blocked share
// is subtracted and the ambient part stays. With uShadow.y 0.6, lit 0 and fade 1, SunLight returns
// 0.4 and 0.6 of vSun goes. Points outside the map, or at depth 1 and beyond, count as lit.
// Emission is added after the light, so shadow does not dim it, but fog covers it. Without a blend
// keyword alpha is written as 1; premultiplying comes after the fog so that the fog colour is
// scaled by alpha too.
const char* STANDARD_FRAGMENT = R"GLSL(
in vec3 vLight;
in vec3 vSun;
in vec3 vShadowPos;
in vec3 vToPoint;
in float vFog;
in vec2 vUV;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Cutoff;
uniform sampler2DShadow uShadowMap;

out vec4 fragColor;

// Share of the sunlight that reaches this point from the shadow map, fading to full light
// toward the map's edges so its end draws no line across the track.
float SunLight()
{
    if (uShadow.x < 0.5 || dot(vSun, vSun) < 1e-6)
        return 1.0;
    vec3 p = vShadowPos;
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float inside = min(edge.x, edge.y);
    if (inside <= 0.0 || p.z >= 1.0)
        return 1.0;
    // One tap: the comparison is filtered between the four nearest texels, which softens the edge enough.
    float lit = texture(uShadowMap, p);
    float fade = smoothstep(0.0, uShadow.w, inside);
    return 1.0 - uShadow.y * (1.0 - lit) * fade;
}

void main()
{
    vec4 albedo = texture(_MainTex, vUV) * _Color * vColor;
#ifdef _ALPHATEST_ON
    if (albedo.a < _Cutoff)
        discard;
#endif
    vec3 color = albedo.rgb * (vLight - vSun * (1.0 - SunLight())) + _EmissionColor.rgb;
    color = ApplyFog(color, vFog, vToPoint);
#if defined(_ALPHABLEND_ON) || defined(_ALPHAPREMULTIPLY_ON)
    float alpha = albedo.a;
#else
    float alpha = 1.0;
#endif
#ifdef _ALPHAPREMULTIPLY_ON
    color *= alpha;
#endif
    fragColor = vec4(color, alpha);
}
)GLSL";

// Light and shadow play no part: the colour is the albedo with fog over it. MESH_VERTEX also
// writes vSun and vShadowPos, which a fragment stage may leave undeclared. The cutout test and the
// alpha keywords work as in STANDARD_FRAGMENT, so the same keyword list has the same effect on
// alpha in both shaders.
const char* UNLIT_FRAGMENT = R"GLSL(
in vec3 vLight;
in vec3 vToPoint;
in float vFog;
in vec2 vUV;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;

out vec4 fragColor;

void main()
{
    vec4 albedo = texture(_MainTex, vUV) * _Color * vColor;
#ifdef _ALPHATEST_ON
    if (albedo.a < _Cutoff)
        discard;
#endif
    vec3 color = ApplyFog(albedo.rgb, vFog, vToPoint);
#if defined(_ALPHABLEND_ON) || defined(_ALPHAPREMULTIPLY_ON)
    float alpha = albedo.a;
#else
    float alpha = 1.0;
#endif
#ifdef _ALPHAPREMULTIPLY_ON
    color *= alpha;
#endif
    fragColor = vec4(color, alpha);
}
)GLSL";

// A soft dark disc on the ground; it thins out with the fog.
const char* BLOB_SHADOW_FRAGMENT = R"GLSL(
in vec3 vLight;
in float vFog;
in vec2 vUV;
in vec4 vColor;

uniform vec4 _Color;

out vec4 fragColor;

void main()
{
    float r = length(vUV * 2.0 - 1.0);
    float soft = 1.0 - smoothstep(0.2, 1.0, r);
    float alpha = _Color.a * vColor.a * soft * (1.0 - vFog);
    if (alpha <= 0.002)
        discard;
    fragColor = vec4(_Color.rgb, alpha);
}
)GLSL";

// Depth seen from the sun, for the shadow map: the same bent world the camera sees.
const char* SHADOW_CASTER_VERTEX = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 iModel;

void main()
{
    vec3 bent = BendWorld((iModel * vec4(aPosition, 1.0)).xyz);
    gl_Position = uViewProj * vec4(bent, 1.0);
}
)GLSL";

// The depth comes from the vertex stage's gl_Position, so the constant colour carries no
// information.
const char* SHADOW_CASTER_FRAGMENT = R"GLSL(
out vec4 fragColor;

void main()
{
    fragColor = vec4(1.0);
}
)GLSL";

// Camera-facing particles: centre and size, colour, rotation per instance.
const char* PARTICLE_VERTEX = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
layout(location = 4) in vec4 iCenterSize;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iParams; // rotation in radians, seed

out float vFog;
out vec3 vToPoint;
out vec2 vUV;
out vec2 vTurned; // the corner in the particle's own frame (which turns with it), -1..1
out float vUp;    // and how far up the screen it is from the middle, -1..1
out float vSeed;
out vec4 vColor;

void main()
{
    vec3 centre = BendWorld(iCenterSize.xyz);
    float s = sin(iParams.x);
    float c = cos(iParams.x);
    vec2 q = aPosition.xy * iCenterSize.w;
    q = vec2(q.x * c - q.y * s, q.x * s + q.y * c);
    vec3 world = centre + uCameraRight * q.x + uCameraUp * q.y;
    vFog = FogFactor(world);
    vToPoint = world - uCameraPos;
    vUV = aUV;
    vTurned = aPosition.xy * 2.0;
    vUp = q.y / max(iCenterSize.w, 1e-4) * 2.0;
    vSeed = iParams.y;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)GLSL";

// Both variants shape alpha by r, which is 0 in the middle of the UV square and 1 at the middle of
// its sides. The plain one smooths 1 - r: r 0.5 gives 0.5, and from r 1 on it is 0, so the quad's
// corners do not show. For _PUFF the noise is read at vTurned, so the lumps turn with the
// particle, and vSeed shifts the place they are read from; vUp follows the screen instead, which
// keeps the darker side down while the particle spins. With _ADDITIVE alpha is multiplied into the
// colour here and the output alpha is 1.
const char* PARTICLE_FRAGMENT = R"GLSL(
in float vFog;
in vec3 vToPoint;
in vec2 vUV;
in vec2 vTurned;
in float vUp;
in float vSeed;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color;

out vec4 fragColor;

#ifdef _PUFF
float PuffHash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float PuffNoise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(PuffHash(i), PuffHash(i + vec2(1.0, 0.0)), f.x),
               mix(PuffHash(i + vec2(0.0, 1.0)), PuffHash(i + vec2(1.0, 1.0)), f.x), f.y);
}
#endif

void main()
{
    float r = length(vUV * 2.0 - 1.0);
#ifdef _PUFF
    // No edge at all: a bell from the middle, broken into lumps that differ from puff to puff.
    vec2 q = vTurned * 1.6 + vec2(vSeed * 37.0, vSeed * 91.0);
    float lumps = 0.55 * PuffNoise(q) + 0.3 * PuffNoise(q * 2.1) + 0.15;
    float soft = exp(-r * r * 3.2) * smoothstep(1.0, 0.7, r) * (0.45 + 0.9 * lumps);
    // Lit from above: the underside of a cloud of dust is a little darker.
    float shade = 0.96 + 0.1 * vUp;
#else
    float soft = clamp(1.0 - r, 0.0, 1.0);
    soft = soft * soft * (3.0 - 2.0 * soft);
    float shade = 1.0;
#endif
    vec4 color = vColor * _Color * texture(_MainTex, vUV);
    color.rgb *= shade;
    float alpha = color.a * soft;
    if (alpha <= 0.002)
        discard;
#ifdef _ADDITIVE
    // Added light fades out with distance instead of turning the colour of the sky.
    fragColor = vec4(color.rgb * alpha * (1.0 - vFog), 1.0);
#else
    fragColor = vec4(ApplyFog(color.rgb, vFog, vToPoint), alpha);
#endif
}
)GLSL";

// Ribbons built on the CPU in world space; v runs across the ribbon.
const char* TRAIL_FRAGMENT = R"GLSL(
in vec3 vLight;
in vec3 vToPoint;
in float vFog;
in vec2 vUV;
in vec4 vColor;

uniform vec4 _Color;

out vec4 fragColor;

void main()
{
    float across = abs(vUV.y * 2.0 - 1.0);
    float soft = 1.0 - across * across;
    vec4 color = vColor * _Color;
    float alpha = color.a * soft;
    if (alpha <= 0.002)
        discard;
#ifdef _ADDITIVE
    fragColor = vec4(color.rgb * alpha * (1.0 - vFog), 1.0);
#else
    fragColor = vec4(ApplyFog(color.rgb, vFog, vToPoint), alpha);
#endif
}
)GLSL";

// The background: a full-screen triangle pair at the far plane, drawn where nothing else was.
const char* SKY_VERTEX = R"GLSL(
layout(location = 0) in vec3 aPosition;

void main()
{
    gl_Position = vec4(aPosition.xy * 2.0, 1.0, 1.0);
}
)GLSL";

const char* SKY_FRAGMENT = R"GLSL(
out vec4 fragColor;

float Hash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float Noise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x),
               f.y);
}

// A few soft clouds on a layer high above, passing over as the camera moves: three octaves of value noise
// with most of it cut away, so the sky stays mostly clear.
float Clouds(vec3 dir)
{
    if (dir.y <= 0.02)
        return 0.0;
    vec2 p = (uCameraPos.xz + dir.xz * (40.0 / dir.y)) * 0.01;
    float n = Noise(p) * 0.55 + Noise(p * 2.03 + 17.0) * 0.3 + Noise(p * 4.1 + 41.0) * 0.15;
    float cover = smoothstep(0.6, 0.78, n);
    // Thinner toward the horizon, where the layer is seen flat and far (measured against the visible sky).
    return cover * smoothstep(0.05, 0.35, dir.y / max(uHorizon.x, 0.01));
}

void main()
{
    vec3 dir = ViewDirection();
    vec3 color = BackgroundAt(dir);
    if (uHorizon.z > 0.5) {
        float c = Clouds(dir);
        color = mix(color, mix(vec3(1.0), uSkyBottom, 0.25), c * 0.85);
    }
    // A little noise keeps the long gradient free of bands.
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    fragColor = vec4(color + noise / 255.0, 1.0);
}
)GLSL";

// Interface quads in window pixels (origin top left), one instance each. With _WORLD_SPACE the quads lie
// in a world-space canvas's plane instead, which uPlaneToWorld places in the world before the bend.
const char* UI_VERTEX = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iRect;  // min x, min y, max x, max y
layout(location = 5) in vec4 iUV;    // min u, min v, max u, max v
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iShape; // shape, corner radius, fill kind, fill amount
layout(location = 8) in vec4 iFill;  // fill origin, clockwise, texture mode, unused
layout(location = 9) in vec4 iClip;  // clip rectangle, like iRect

#ifdef _WORLD_SPACE
uniform mat4 uPlaneToWorld;
out float vFog;
out vec3 vToPoint;
#else
uniform vec2 uScreenSize;
#endif

out vec2 vLocal;
out vec2 vPixel;
out vec2 vUV;
out vec4 vColor;
flat out vec4 vRect;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vClip;

void main()
{
    vec2 t = vec2(aPosition.x + 0.5, 0.5 - aPosition.y); // 0..1, y down
    vec2 px = mix(iRect.xy, iRect.zw, t);
    vLocal = t;
    vPixel = px;
    vUV = mix(iUV.xy, iUV.zw, t);
    vColor = iColor;
    vRect = iRect;
    vShape = iShape;
    vFill = iFill;
    vClip = iClip;
#ifdef _WORLD_SPACE
    vec3 bent = BendWorld((uPlaneToWorld * vec4(px, 0.0, 1.0)).xyz);
    vFog = FogFactor(bent);
    vToPoint = bent - uCameraPos;
    gl_Position = uViewProj * vec4(bent, 1.0);
#else
    gl_Position = vec4(px.x / uScreenSize.x * 2.0 - 1.0, 1.0 - px.y / uScreenSize.y * 2.0, 0.0, 1.0);
#endif
}
)GLSL";

// RoundedBox is the signed distance to the outline, negative inside, so 0.5 - distance / edge
// gives coverage 0.5 right on it; the radius is limited to half the shorter side. Shapes other
// than 1 and 2 keep full coverage. Fill 1 runs along x, 2 along y, 3 around the middle. For fill 3
// with origin 0, the middle of the right side is a quarter turn from the start: a / TAU is 0.25,
// or 0.75 with the clockwise flag. Texture mode 1 tints the whole colour, mode 2 scales alpha by
// the atlas's red channel. Adding 0.5 before int() rounds the float codes.
const char* UI_FRAGMENT = R"GLSL(
in vec2 vLocal;
in vec2 vPixel;
in vec2 vUV;
in vec4 vColor;
flat in vec4 vRect;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vClip;
#ifdef _WORLD_SPACE
in float vFog;
in vec3 vToPoint;
uniform float uFade;
#endif

uniform sampler2D uTexture;
uniform sampler2D uFontAtlas;

out vec4 fragColor;

const float TAU = 6.28318530718;

float RoundedBox(vec2 p, vec2 halfSize, float radius)
{
    radius = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main()
{
    if (vPixel.x < vClip.x || vPixel.y < vClip.y || vPixel.x > vClip.z || vPixel.y > vClip.w)
        discard;
    vec2 size = vRect.zw - vRect.xy;
    vec2 p = (vLocal - 0.5) * size;
    // Outlines are smoothed over one window pixel: that is one quad unit on the screen, any amount in the world.
#ifdef _WORLD_SPACE
    vec2 perPixel = fwidth(vPixel);
    float edge = max(max(perPixel.x, perPixel.y), 1e-6);
#else
    float edge = 1.0;
#endif
    float coverage = 1.0;
    int shape = int(vShape.x + 0.5);
    if (shape == 1)
        coverage = clamp(0.5 - RoundedBox(p, size * 0.5, vShape.y) / edge, 0.0, 1.0);
    else if (shape == 2)
        coverage = clamp(0.5 - (length(p) - min(size.x, size.y) * 0.5) / edge, 0.0, 1.0);

    int fill = int(vShape.z + 0.5);
    int origin = int(vFill.x + 0.5);
    float amount = vShape.w;
    if (fill == 1) {
        float t = origin == 1 ? 1.0 - vLocal.x : vLocal.x;
        if (t > amount)
            discard;
    } else if (fill == 2) {
        float t = origin == 1 ? vLocal.y : 1.0 - vLocal.y;
        if (t > amount)
            discard;
    } else if (fill == 3) {
        // Angles in y-up space from the origin side: bottom, right, top, left.
        vec2 q = vec2(p.x, -p.y);
        vec2 start = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0) : origin == 2 ? vec2(0.0, 1.0)
                                                                                                  : vec2(-1.0, 0.0);
        float a = atan(start.x * q.y - start.y * q.x, dot(start, q)); // counter-clockwise from start
        if (vFill.y > 0.5)
            a = -a;
        if (a < 0.0)
            a += TAU;
        if (a / TAU > amount)
            discard;
    }

    vec4 color = vColor;
    int mode = int(vFill.z + 0.5);
    if (mode == 1)
        color *= texture(uTexture, vec2(vUV.x, 1.0 - vUV.y)); // image coordinates: (0, 0) at its top left
    else if (mode == 2)
        color.a *= texture(uFontAtlas, vUV).r;
    color.a *= coverage;
    if (color.a <= 0.0)
        discard;
#ifdef _WORLD_SPACE
    color.rgb = ApplyFog(color.rgb, vFog, vToPoint);
    color.a *= uFade;
#endif
    fragColor = color;
}
)GLSL";

// _Mode is derived from the blend pair: (1, 0) gives 0, any other pair, such as (5, 10), gives 2.
// The exact comparison works because the callers pass whole numbers, which a float holds exactly.
std::vector<ShaderProperty> BlendProperties(float src, float dst, float zwrite, float cull)
{
    return {{"_Mode", ShaderPropertyType::Float, Vector4(src == 1.0f && dst == 0.0f ? 0.0f : 2.0f)},
            {"_SrcBlend", ShaderPropertyType::Float, Vector4(src)},
            {"_DstBlend", ShaderPropertyType::Float, Vector4(dst)},
            {"_ZWrite", ShaderPropertyType::Float, Vector4(zwrite)},
            {"_Cull", ShaderPropertyType::Float, Vector4(cull)}};
}

// `a` is taken by value, so the caller's list stays as it was and the copy grows. Its entries come
// first, and FindProperty returns the first match, so on a shared name the one from `a` wins.
std::vector<ShaderProperty> Join(std::vector<ShaderProperty> a, const std::vector<ShaderProperty>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> ALPHA_KEYWORDS = {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"};

// push_back stores a copy, so a shader must be filled in before it is pushed; later changes to the
// local do not reach the table. That lets a finished entry serve as the start of the next: Unlit
// begins as Standard, Sprite as Unlit.
std::vector<ShaderInfo> MakeShaders()
{
    const Vector4 white(1.0f);
    // Scale in xy, offset in zw, as MESH_VERTEX applies them: this value leaves the UVs as they
    // are.
    const Vector4 st(1.0f, 1.0f, 0.0f, 0.0f);
    std::vector<ShaderInfo> shaders;

    ShaderInfo standard;
    standard.name = "Standard";
    standard.renderQueue = 2000;
    // Defaults of an opaque material: the pair (1, 0) yields _Mode 0, and _ZWrite is 1. Black
    // emission adds nothing, and the fragment stage reads _Cutoff only with _ALPHATEST_ON.
    standard.properties = Join({{"_Color", ShaderPropertyType::Color, white},
                                {"_MainTex", ShaderPropertyType::Texture, st},
                                {"_EmissionColor", ShaderPropertyType::Color, Vector4(0, 0, 0, 1)},
                                {"_Cutoff", ShaderPropertyType::Float, Vector4(0.5f)}},
                               BlendProperties(1, 0, 1, 2));
    standard.keywords = ALPHA_KEYWORDS;
    standard.vertexSource = MESH_VERTEX;
    standard.fragmentSource = STANDARD_FRAGMENT;
    shaders.push_back(standard);

    // Keeps Standard's queue, keywords and vertex stage. The property list is written anew because
    // UNLIT_FRAGMENT reads no _EmissionColor.
    ShaderInfo unlit = standard;
    unlit.name = "Unlit";
    unlit.properties = Join({{"_Color", ShaderPropertyType::Color, white},
                             {"_MainTex", ShaderPropertyType::Texture, st},
                             {"_Cutoff", ShaderPropertyType::Float, Vector4(0.5f)}},
                            BlendProperties(1, 0, 1, 2));
    unlit.fragmentSource = UNLIT_FRAGMENT;
    shaders.push_back(unlit);

    // A world sprite: unlit, alpha blended, seen from both sides.
    ShaderInfo sprite = unlit;
    sprite.name = "Sprite";
    sprite.renderQueue = 3000;
    // These blend values alone do not make a sprite see-through: UNLIT_FRAGMENT writes alpha 1
    // unless _ALPHABLEND_ON or _ALPHAPREMULTIPLY_ON is set, so the material has to enable one, as
    // SpriteRenderer's does with the former.
    sprite.properties = Join({{"_Color", ShaderPropertyType::Color, white},
                              {"_MainTex", ShaderPropertyType::Texture, st},
                              {"_Cutoff", ShaderPropertyType::Float, Vector4(0.5f)}},
                             BlendProperties(5, 10, 0, 0));
    shaders.push_back(sprite);

    ShaderInfo shadow;
    shadow.name = "BlobShadow";
    shadow.renderQueue = 2600;
    // The fragment stage samples no texture, but MESH_VERTEX scales the UVs by _MainTex_ST and the
    // disc is drawn from them. With zeros there vUV would be (0, 0) everywhere, r 1.41 and the
    // whole disc discarded, hence the neutral default.
    shadow.properties = Join({{"_Color", ShaderPropertyType::Color, Vector4(0.05f, 0.07f, 0.15f, 0.5f)},
                              {"_MainTex_ST", ShaderPropertyType::Vector, st},
                              {"_ZOffset", ShaderPropertyType::Float, Vector4(1.0f)}},
                             BlendProperties(5, 10, 0, 2));
    // No keywords are listed: the fragment stage writes its soft alpha in any case, so there is a
    // single variant.
    shadow.vertexSource = MESH_VERTEX;
    shadow.fragmentSource = BLOB_SHADOW_FRAGMENT;
    shaders.push_back(shadow);

    ShaderInfo particle;
    particle.name = "Particle";
    particle.renderQueue = 3100;
    particle.properties = Join({{"_Color", ShaderPropertyType::Color, white},
                                {"_MainTex", ShaderPropertyType::Texture, st}},
                               BlendProperties(5, 10, 0, 0));
    // Independent of each other, so there are up to four variants: VariantKey gives "Particle"
    // with neither and "Particle+_ADDITIVE+_PUFF" with both.
    particle.keywords = {"_ADDITIVE", "_PUFF"};
    // This stage reads instance locations 4 to 6 as centre and size, colour and parameters, where
    // MESH_VERTEX has a matrix from 4 on, so the two need different instance data.
    particle.vertexSource = PARTICLE_VERTEX;
    particle.fragmentSource = PARTICLE_FRAGMENT;
    shaders.push_back(particle);

    ShaderInfo trail;
    trail.name = "Trail";
    trail.renderQueue = 3100;
    // MESH_VERTEX needs the neutral scale and offset here as well: TRAIL_FRAGMENT fades by v, full
    // at 0.5 and gone at 0 and 1. As the ribbon's points are already in world space, its instance
    // matrix must be the identity.
    trail.properties = Join({{"_Color", ShaderPropertyType::Color, white},
                             {"_MainTex_ST", ShaderPropertyType::Vector, st}},
                            BlendProperties(5, 10, 0, 0));
    trail.keywords = {"_ADDITIVE"};
    trail.vertexSource = MESH_VERTEX;
    trail.fragmentSource = TRAIL_FRAGMENT;
    shaders.push_back(trail);

    ShaderInfo sky;
    sky.name = "Sky";
    sky.forMaterials = false;
    // z and w are both 1, which puts the sky at depth 1. Against a buffer cleared to 1 the depth
    // test therefore has to let equal values pass.
    sky.vertexSource = SKY_VERTEX;
    sky.fragmentSource = SKY_FRAGMENT;
    shaders.push_back(sky);

    ShaderInfo caster;
    caster.name = "ShadowCaster";
    caster.forMaterials = false;
    // It bends with the same BendWorld as MESH_VERTEX, or shadows would part from their objects
    // where the world curves. uViewProj has to hold the sun's view while this runs. Locations 0
    // and 4 match MESH_VERTEX, so the same mesh and instance data fit.
    caster.vertexSource = SHADOW_CASTER_VERTEX;
    caster.fragmentSource = SHADOW_CASTER_FRAGMENT;
    shaders.push_back(caster);

    ShaderInfo ui;
    ui.name = "UI";
    ui.forMaterials = false;
    // Both stages declare vFog and vToPoint under this keyword, so they have to be composed with
    // the same keyword list: a fragment stage that reads inputs the vertex stage does not write
    // fails to link.
    ui.keywords = {"_WORLD_SPACE"};
    ui.vertexSource = UI_VERTEX;
    ui.fragmentSource = UI_FRAGMENT;
    shaders.push_back(ui);
    return shaders;
}

} // namespace

// Compares names in list order, exact to the letter. The pointer leads into `properties`, so it
// holds as long as that list is neither changed nor destroyed.
const ShaderProperty* ShaderInfo::FindProperty(std::string_view propertyName) const
{
    for (const ShaderProperty& p : properties)
        if (p.name == propertyName)
            return &p;
    return nullptr;
}

bool ShaderInfo::HasKeyword(std::string_view keyword) const
{
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

const std::vector<ShaderInfo>& ShaderLibrary::All()
{
    // Built once and const afterwards, so references to entries and the pointers Find returns stay
    // valid until the program's statics are destroyed.
    static const std::vector<ShaderInfo> shaders = MakeShaders();
    return shaders;
}

const ShaderInfo* ShaderLibrary::Find(std::string_view name)
{
    // Replaced before the search because no table entry is called "Lit".
    if (name == "Lit")
        name = "Standard";
    for (const ShaderInfo& shader : All())
        if (shader.name == name)
            return &shader;
    return nullptr;
}

std::string ShaderLibrary::Compose(const ShaderInfo& shader, bool fragmentStage,
                                   const std::vector<std::string>& keywords, ShaderDialect dialect)
{
    // The version line must come before any other code. ES has no default precision for floats in
    // a fragment stage, nor for sampler2DShadow, which STANDARD_FRAGMENT declares, so that stage
    // would not compile there without these lines.
    std::string source = dialect == ShaderDialect::Es300
                             ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
                             : "#version 330 core\n";
    // The defines must precede the text whose #ifdef lines test them. A keyword listed twice still
    // compiles, as GLSL accepts an identical #define again.
    for (const std::string& keyword : keywords)
        if (shader.HasKeyword(keyword))
            source += "#define " + keyword + " 1\n";
    source += COMMON;
    if (fragmentStage) {
        // Comes after COMMON, whose uniforms it uses, and before the shader's own text, which
        // calls ApplyFog or ViewDirection: GLSL needs names declared before use.
        source += FRAGMENT_COMMON;
        source += shader.fragmentSource;
    } else {
        source += shader.vertexSource;
    }
    return source;
}

// The key holds neither stage nor dialect, so a cache that mixes those has to tell them apart
// itself. Unlit with _PUFF is just "Unlit", as that keyword is not in its list, while a listed
// keyword passed twice stays in the key twice.
std::string ShaderLibrary::VariantKey(const ShaderInfo& shader, const std::vector<std::string>& keywords)
{
    std::vector<std::string> used;
    for (const std::string& keyword : keywords)
        if (shader.HasKeyword(keyword))
            used.push_back(keyword);
    // Sorted so that the caller's order does not matter: _PUFF before _ADDITIVE gives the same key
    // as the reverse.
    std::sort(used.begin(), used.end());
    std::string key = shader.name;
    for (const std::string& keyword : used)
        key += "+" + keyword;
    return key;
}

} // namespace Engine
