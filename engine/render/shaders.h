// Private to engine/render: GLSL ES 3.00 sources. One program draws every mesh, lit or unlit, so a
// frame switches programs only for the sky, the lines and the UI.
#pragma once

namespace engine::shaders {

inline constexpr const char* kLitVertex = R"(#version 300 es
layout(std140) uniform Frame {
  mat4 u_viewProj;
  vec4 u_lightDir;
  vec4 u_lightColor;
  vec4 u_ambient;
};
uniform vec4 u_uvST;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
// Per instance: every draw is instanced, so the boxes of a stack or the rocks of a bay that share
// a mesh and a material go to the GPU in one call.
layout(location = 4) in mat4 a_model;      // locations 4-7
layout(location = 8) in mat3 a_normalMat;  // locations 8-10
uniform float u_facets;  // 1: the mesh's corners are shared and v_normal carries the world position
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 world = a_model * vec4(a_pos, 1.0);
  gl_Position = u_viewProj * world;
  v_normal = u_facets > 0.5 ? world.xyz : a_normalMat * a_normal;
  v_uv = a_uv * u_uvST.xy + u_uvST.zw;
  v_color = a_color;
}
)";

// Lambert with a little wrap, so faces turned away from the sun keep some shape instead of going
// flat ambient; low-poly art lives on the contrast between facets.
// A flat mesh whose corners the upload shared (mesh_gpu.cpp, u_facets) sends the world position
// instead of a normal, so no varying is added; the facet's normal is then the plane of the world
// positions, which in our left-handed world with window y up is dFdy x dFdx and always faces the
// camera, as a flipped back face does. High precision: these are world positions.
inline constexpr const char* kLitFragment = R"(#version 300 es
precision mediump float;
// The block's members keep the vertex stage's (high) precision: WebGL refuses a program whose two
// stages declare one uniform block member with different precisions.
layout(std140) uniform Frame {
  highp mat4 u_viewProj;
  highp vec4 u_lightDir;
  highp vec4 u_lightColor;
  highp vec4 u_ambient;
};
uniform sampler2D u_tex;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform float u_lit;
uniform highp float u_facets;
in highp vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
  vec4 base = texture(u_tex, v_uv) * u_color * v_color;
  vec3 n;
  if (u_facets > 0.5) {
    n = normalize(cross(dFdy(v_normal), dFdx(v_normal)));
  } else {
    n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
  }
  float d = dot(n, -u_lightDir.xyz);
  float diffuse = max(d * 0.85 + 0.15, 0.0);
  vec3 lighting = u_ambient.rgb + u_lightColor.rgb * diffuse;
  vec3 rgb = base.rgb * mix(vec3(1.0), lighting, u_lit) + u_emission.rgb;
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
