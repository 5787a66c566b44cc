// Math types shared by every module: glm vectors and quaternions, colours, gradients, curves, layer
// masks. Space: x right, y up, z forward; angles in degrees; Euler angles apply z, then x, then y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Rotation from Euler angles in degrees, applied z, then x, then y (q = qy * qx * qz).
Quat EulerToQuat(const Vec3& eulerDegrees);
// Euler angles in degrees (each in [0, 360)) that EulerToQuat turns back into `q`.
Vec3 QuatToEuler(const Quat& q);
// The rotation whose forward (+z) looks along `forward` with `up` as near to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Vec3 Forward(const Quat& q);  // q * (0, 0, 1)

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static Color Lerp(const Color& a, const Color& b, float t);
  static Color FromHex(uint32_t rgba);  // 0xRRGGBBAA
  Vec4 ToVec4() const { return {r, g, b, a}; }
};

// A colour gradient: colour keys and alpha keys with times in [0, 1], blended linearly.
struct Gradient {
  struct ColorKey {
    Color color;
    float time = 0;
  };
  struct AlphaKey {
    float alpha = 1;
    float time = 0;
  };
  std::vector<ColorKey> colorKeys{{Color(1, 1, 1), 0.f}, {Color(1, 1, 1), 1.f}};
  std::vector<AlphaKey> alphaKeys{{1.f, 0.f}, {1.f, 1.f}};
  Color Evaluate(float t) const;
  bool operator==(const Gradient& o) const;
};

// A curve of keyframes with Hermite tangents; outside its keys it holds the end values.
struct AnimationCurve {
  struct Key {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
  };
  std::vector<Key> keys;
  float Evaluate(float t) const;
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);
  bool operator==(const AnimationCurve& o) const;
};

// A set of the 32 layers.
struct LayerMask {
  uint32_t value = 0xFFFFFFFFu;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t v) : value(v) {}
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static LayerMask Of(std::initializer_list<int> layers);
  bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
