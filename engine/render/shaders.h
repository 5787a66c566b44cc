// Private to engine/render: GLSL ES 3.00 sources. One program draws every mesh, lit or unlit, so a
// frame switches programs only for the sky, the lines and the UI.
#pragma once

namespace engine::shaders {

// The per-camera block shared by the mesh program's two stages.
// Every member is highp in both stages: WebGL refuses a program whose stages declare one uniform
// block member with different precisions (a fragment stage's default is mediump).
#define HARBOR_FRAME_BLOCK           \
  "layout(std140) uniform Frame {\n" \
  "  highp mat4 u_viewProj;\n"       \
  "  highp vec4 u_lightDir;\n"       \
  "  highp vec4 u_lightColor;\n"     \
  "  highp vec4 u_ambient;\n"        \
  "  highp vec4 u_groundAmbient;\n"  \
  "  highp vec4 u_fogColor;\n"       \
  "  highp vec4 u_fogParams;\n"      \
  "  highp vec4 u_cameraPos;\n"      \
  "};\n"

// The sea's waves: three slow sines summed, in world x-z, so every water surface of the scene
// moves as one sea. WaterSurface::HeightAt repeats this formula on the CPU; keep the two equal.
#define HARBOR_WAVES                                            \
  "float SeaWave(vec2 p, float t) {\n"                          \
  "  return 0.09 * sin(dot(p, vec2(0.28, 0.12)) + t * 0.9)\n"   \
  "       + 0.06 * sin(dot(p, vec2(-0.16, 0.41)) + t * 1.3)\n"  \
  "       + 0.03 * sin(dot(p, vec2(0.63, -0.47)) + t * 2.1);\n" \
  "}\n"

inline constexpr const char* kLitVertex = "#version 300 es\n" HARBOR_FRAME_BLOCK HARBOR_WAVES R"(
uniform vec4 u_uvST;
uniform float u_water;       // 1: the vertices ride the sea's waves
uniform sampler2D u_shoreTex;
uniform highp vec4 u_shoreRect;  // x, z of the map's corner; 1 / its width and depth
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
// Per instance: every draw is instanced, so the boxes of a stack or the rocks of a bay that share
// a mesh and a material go to the GPU in one call.
layout(location = 4) in mat4 a_model;      // locations 4-7
layout(location = 8) in mat3 a_normalMat;  // locations 8-10
uniform float u_facets;  // 1: the mesh's corners are shared and the facet normal is rebuilt per pixel
out vec3 v_normal;
out highp vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 world = a_model * vec4(a_pos, 1.0);
  if (u_water > 0.5) {
    // Calmer in the shallows, so the sea laps at the beach instead of flooding it.
    float shore = textureLod(u_shoreTex, (world.xz - u_shoreRect.xy) * u_shoreRect.zw, 0.0).r;
    world.y += SeaWave(world.xz, u_fogParams.z) * mix(0.35, 1.0, shore);
  }
  gl_Position = u_viewProj * world;
  v_world = world.xyz;
  v_normal = a_normalMat * a_normal;
  v_uv = a_uv * u_uvST.xy + u_uvST.zw;
  v_color = a_color;
}
)";

// Lambert with a little wrap, so faces turned away from the sun keep some shape instead of going
// flat ambient; low-poly art lives on the contrast between facets. The ambient is a hemisphere
// (sky from above, warm ground from below), and distance fog blends the far scene into the sky.
// A flat mesh whose corners the upload shared (mesh_gpu.cpp, u_facets) rebuilds its facet normal
// from the plane of the world positions, which in our left-handed world with window y up is
// dFdy x dFdx and always faces the camera, as a flipped back face does. High precision: these are
// world positions.
inline constexpr const char* kLitFragment = "#version 300 es\nprecision mediump float;\n" HARBOR_FRAME_BLOCK R"(
uniform sampler2D u_tex;
uniform sampler2D u_shoreTex;
uniform highp vec4 u_shoreRect;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform vec4 u_shallow;
uniform vec4 u_foam;
uniform float u_lit;
uniform highp float u_water;
// Blob shadows on the water (BlobShadow): centre x, z and half width, half length; heading x, z
// and strength.
uniform highp vec4 u_blobs[16];
uniform vec4 u_blobDirs[16];
uniform int u_blobCount;
uniform highp float u_facets;
in vec3 v_normal;
in highp vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;

vec3 Ambient(vec3 n) { return mix(u_groundAmbient.rgb, u_ambient.rgb, n.y * 0.5 + 0.5); }

vec3 Water(vec3 n, vec3 toEye) {
  highp vec2 p = v_world.xz;
  float t = u_fogParams.z;
  float shore = texture(u_shoreTex, (p - u_shoreRect.xy) * u_shoreRect.zw).r;  // 0 at land, 1 open sea
  float shallow = 1.0 - smoothstep(0.0, 1.0, shore);
  vec3 base = mix(u_color.rgb, u_shallow.rgb, shallow * shallow);
  float d = dot(n, -u_lightDir.xyz);
  vec3 rgb = base * (Ambient(n) * 0.8 + u_lightColor.rgb * (0.35 + 0.45 * max(d, 0.0)));
  // Sun glints on the facets that mirror it, and the sky's haze at grazing angles.
  vec3 h = normalize(-u_lightDir.xyz + toEye);
  rgb += u_lightColor.rgb * pow(max(dot(n, h), 0.0), 120.0) * 0.3;
  float shade = 1.0;
  for (int i = 0; i < u_blobCount; ++i) {
    highp vec2 d = p - u_blobs[i].xy;
    vec2 h = u_blobDirs[i].xy;
    vec2 local = vec2(dot(d, vec2(h.y, -h.x)) / u_blobs[i].z, dot(d, h) / u_blobs[i].w);
    shade *= 1.0 - u_blobDirs[i].z * (1.0 - smoothstep(0.55, 1.0, length(local)));
  }
  rgb *= shade;
  float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
  rgb = mix(rgb, u_fogColor.rgb, fresnel * 0.45);
  // Foam: a ring at the beach that breathes, and a thinner line further out that walks in.
  float wobble = 0.035 * sin(t * 1.7 + p.x * 0.8 + p.y * 0.6) + 0.02 * sin(t * 2.9 - p.x * 1.3);
  float ring = 1.0 - smoothstep(0.035, 0.075, shore + wobble * 0.6);
  float band = fract(shore * 4.0 + t * 0.18);
  float line = (1.0 - smoothstep(0.0, 0.06, abs(band - 0.5))) * (1.0 - smoothstep(0.15, 0.4, shore));
  float foam = max(ring, line * 0.45);
  return mix(rgb, u_foam.rgb, foam * u_foam.a);
}

void main() {
  vec4 base = texture(u_tex, v_uv) * u_color * v_color;
  vec3 n;
  if (u_facets > 0.5) {
    n = normalize(cross(dFdy(v_world), dFdx(v_world)));
  } else {
    n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
  }
  highp vec3 eye = u_cameraPos.xyz - v_world;
  float dist = length(eye);
  vec3 rgb;
  if (u_water > 0.5) {
    rgb = Water(n, eye / max(dist, 1e-4));
  } else {
    float d = dot(n, -u_lightDir.xyz);
    float diffuse = max(d * 0.85 + 0.15, 0.0);
    vec3 lighting = Ambient(n) + u_lightColor.rgb * diffuse;
    rgb = base.rgb * mix(vec3(1.0), lighting, u_lit) + u_emission.rgb;
  }
  if (u_fogColor.a > 0.5) {
    float f = smoothstep(u_fogParams.x, u_fogParams.y, dist);
    rgb = mix(rgb, u_fogColor.rgb, f);
  }
  o_color = vec4(rgb, base.a);
}
)";

inline constexpr const char* kSkyVertex = R"(#version 300 es
void main() {
  // One triangle that covers the viewport.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
uniform vec4 u_viewport;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
  float t = clamp((gl_FragCoord.y - u_viewport.y) / u_viewport.w, 0.0, 1.0);
  o_color = vec4(texture(u_tex, vec2(0.5, t)).rgb, 1.0);
}
)";

inline constexpr const char* kUiVertex = R"(#version 300 es
uniform vec2 u_screen;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";

inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_tex;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * v_color; }
)";

inline constexpr const char* kLineVertex = R"(#version 300 es
uniform mat4 u_viewProj;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
out vec4 v_color;
void main() {
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
  v_color = a_color;
}
)";

inline constexpr const char* kLineFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

}  // namespace engine::shaders
