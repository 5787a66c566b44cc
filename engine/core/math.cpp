/*
 * Converts between Euler angles and quaternions, builds look rotations, and evaluates colours,
 * gradients, curves and layer masks. Gradients blend linearly through Sample, while curves use
 * cubic Hermite segments; both hold their end values outside the keys. Both searches scan forward
 * for the first key at or after the given time, so keys must be sorted by time.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat EulerToQuat(const Vec3& e) {
  Vec3 r = glm::radians(e);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

// Brings an angle into [0, 360). fmod keeps the sign, so -90 becomes 270; a result just under a
// full turn, such as 359.9999 from -0.0001, snaps to 0 so rounding noise does not show as almost
// 360.
static float Wrap360(float deg) {
  float d = std::fmod(deg, 360.f);
  if (d < 0) d += 360.f;
  if (d >= 359.9995f) d = 0;
  return d;
}

Vec3 QuatToEuler(const Quat& qIn) {
  // R = Ry * Rx * Rz; row/column terms of the rotation matrix give the three angles.
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  float sx = -m[2][1];              // R(1,2) = -sin x
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // The limit is about 89.74 degrees of x. Nearer the pole, cos x approaches 0 and both atan2
  // calls would work on vanishing terms.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R(0,2), R(2,2)
    z = std::atan2(m[0][1], m[1][1]);  // R(1,0), R(1,1)
  } else {
    // Gimbal lock: put the whole turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = forward / len;
  Vec3 u = up;
  // An up within about 0.8 degrees of the forward line gives no usable cross product. World up
  // replaces it, or +z when forward itself is nearly vertical.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  Vec3 r = glm::normalize(glm::cross(u, f));
  Vec3 uu = glm::cross(f, r);
  glm::mat3 m(r, uu, f);
  return glm::normalize(glm::quat_cast(m));
}

Vec3 Forward(const Quat& q) { return q * Vec3(0, 0, 1); }

Color Color::Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Red is the top byte: 0xFF8000FF gives r = 1, g = 128 / 255, b = 0, a = 1.
Color Color::FromHex(uint32_t v) {
  return {((v >> 24) & 255) / 255.f, ((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
}

// Linear blend between neighbouring keys: with times 0.2 and 0.6, t = 0.3 gives f = 0.25. Two keys
// at one time make a hard step, and exactly at that time the earlier one wins.
template <class K, class Get>
static auto Sample(const std::vector<K>& keys, float t, Get get) -> decltype(get(keys[0])) {
  if (keys.empty()) return decltype(get(keys[0])){};
  if (t <= keys.front().time) return get(keys.front());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float f = span > 0 ? (t - keys[i - 1].time) / span : 1.f;
      if constexpr (std::is_same_v<decltype(get(keys[0])), Color>) return Color::Lerp(get(keys[i - 1]), get(keys[i]), f);
      else return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
    }
  }
  return get(keys.back());
}

Color Gradient::Evaluate(float t) const {
  Color c = colorKeys.empty() ? Color() : Sample(colorKeys, t, [](const ColorKey& k) { return k.color; });
  // Alpha comes from the alpha keys alone and replaces whatever alpha the colour keys carry;
  // without alpha keys it is 1.
  c.a = alphaKeys.empty() ? 1.f : Sample(alphaKeys, t, [](const AlphaKey& k) { return k.alpha; });
  return c;
}

bool Gradient::operator==(const Gradient& o) const {
  if (colorKeys.size() != o.colorKeys.size() || alphaKeys.size() != o.alphaKeys.size()) return false;
  for (size_t i = 0; i < colorKeys.size(); ++i)
    if (!(colorKeys[i].color == o.colorKeys[i].color) || colorKeys[i].time != o.colorKeys[i].time) return false;
  for (size_t i = 0; i < alphaKeys.size(); ++i)
    if (alphaKeys[i].alpha != o.alphaKeys[i].alpha || alphaKeys[i].time != o.alphaKeys[i].time) return false;
  return true;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t <= b.time) {
      float dt = b.time - a.time;
      if (dt <= 0) return b.value;
      float s = (t - a.time) / dt;
      float s2 = s * s, s3 = s2 * s;
      float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
      // Tangents are slopes per unit of time, while s runs from 0 to 1, hence the factor dt. From
      // 0 to 10 with flat tangents, s = 0.25 gives h01 = 0.15625 and a value of 1.5625.
      return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }
  }
  // A NaN t fails every comparison above and ends here.
  return keys.back().value;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Tangents equal to the slope make the cubic a straight line; equal times would divide by zero,
  // so they get slope 0.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  AnimationCurve c;
  c.keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
  return c;
}

AnimationCurve AnimationCurve::Constant(float value) {
  AnimationCurve c;
  c.keys = {{0, value, 0, 0}, {1, value, 0, 0}};
  return c;
}

bool AnimationCurve::operator==(const AnimationCurve& o) const {
  if (keys.size() != o.keys.size()) return false;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].time != o.keys[i].time || keys[i].value != o.keys[i].value || keys[i].inTangent != o.keys[i].inTangent ||
        keys[i].outTangent != o.keys[i].outTangent)
      return false;
  return true;
}

// Layers outside 0-31 are skipped, as shifting by them is undefined. {0, 5} gives 1 + 32 = 33, and
// an empty list gives an empty mask, unlike the default mask, which holds all layers.
LayerMask LayerMask::Of(std::initializer_list<int> layers) {
  uint32_t v = 0;
  for (int l : layers)
    if (l >= 0 && l < 32) v |= 1u << l;
  return LayerMask(v);
}

}  // namespace engine
