// ViewCone: how a vision cone's fan is laid out and meshed, apart from the component, so that the
// same steps run on any ray source (the fan query in play; a plain ray per step in the benchmark).
//
// The fan spans `viewAngle` degrees around the yaw, stepCount + 1 rays, stepCount = viewAngle ×
// meshResolution rounded half to even. Each ray's direction is the first one turned by its multiple
// of the step, from a table of those turns kept per step count and angle (in double): one sine and
// one cosine a fan instead of one of each a ray, which were a third of the fan's time. Between neighbouring rays where one hits
// and the other does not, or both hit at distances more than `edgeDstThreshold` apart, a bisection of `edgeResolveIterations`
// rays finds the edge of the obstacle, so that the drawn outline hugs it. The mesh is a triangle fan from the cone's origin
// (vertex 0) through every point found, each outer vertex pushed `maskCutawayDst` along local +z; texture coordinates stretch the
// fan's bounding rectangle (local x and z, the origin included) onto the unit square. The fan lies in the world's horizontal
// plane, so every normal is the world's up seen from the cone's object.
#pragma once

#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct ViewCastInfo {
  bool hit = false;
  engine::Vec3 point{0};  // the hit point, or the end of the free ray
  float dst = 0;          // hit distance, or the view radius
  engine::Vec3 dir{0};    // the ray's unit direction (horizontal)
};

struct EdgeInfo {
  engine::Vec3 pointA{0};  // last point on the near side of the edge; zero when none was found
  engine::Vec3 pointB{0};  // last point on the far side; zero when none was found
};

struct ViewConeSettings {
  float viewRadius = 10;
  float viewAngle = 60;
  float meshResolution = 1;
  int edgeResolveIterations = 4;
  float edgeDstThreshold = 0.5f;
  float maskCutawayDst = 0.1f;
};

struct ViewConeMesh {
  std::vector<engine::Vec3> vertices;
  std::vector<uint32_t> triangles;
  std::vector<engine::Vec2> uvs;  // empty for the edge band
  std::vector<engine::Vec3> normals;
};

namespace engine {
class Mesh;
}

class ViewCone {
 public:
  // Rays across the fan less one; 0 when the product is below 0.5 (or not a number): nothing to draw.
  static int StepCount(float viewAngle, float meshResolution) {
    double steps = static_cast<double>(viewAngle) * static_cast<double>(meshResolution);
    if (!(steps >= 0.5) || !std::isfinite(steps)) return 0;
    return static_cast<int>(std::nearbyint(std::min(steps, 1e6)));  // the default mode rounds half to even
  }

  // Bisects between two neighbouring rays for the obstacle's edge (each try along the bisector of the
  // two directions that bound it). The distance test always compares with the `min` ray given, which
  // is never replaced.
  template <class Cast>
  static EdgeInfo FindEdge(const ViewConeSettings& s, const ViewCastInfo& min, const ViewCastInfo& max, Cast&& cast) {
    engine::Vec3 minDir = min.dir, maxDir = max.dir;
    EdgeInfo e;
    for (int i = 0; i < s.edgeResolveIterations; ++i) {
      engine::Vec3 dir = glm::normalize(minDir + maxDir);
      ViewCastInfo c = cast(dir);
      bool exceeded = std::abs(min.dst - c.dst) > s.edgeDstThreshold;
      if (c.hit == min.hit && !exceeded) {
        minDir = dir;
        e.pointA = c.point;
      } else {
        maxDir = dir;
        e.pointB = c.point;
      }
    }
    return e;
  }

  // The world points of the fan's outline at world yaw `yaw`, into `points` (cleared first); `cast`
  // takes a unit direction. Returns the number of rays cast.
  template <class Cast>
  static int Outline(const ViewConeSettings& s, float yaw, Cast&& cast, std::vector<engine::Vec3>& points) {
    points.clear();
    int steps = StepCount(s.viewAngle, s.meshResolution);
    if (steps < 1) return 0;
    constexpr double kRadians = 3.14159265358979323846 / 180;
    const double first = (static_cast<double>(yaw) - s.viewAngle * 0.5) * kRadians;
    const double sa = std::sin(first), ca = std::cos(first);
    const std::vector<double>& turns = Turns(steps, static_cast<double>(s.viewAngle) / steps * kRadians);
    int rays = 0;
    ViewCastInfo old;
    for (int i = 0; i <= steps; ++i) {
      const double st = turns[2 * i], ct = turns[2 * i + 1];  // the yaw grows clockwise: (sin, cos) of a + turn
      ViewCastInfo c = cast(engine::Vec3(static_cast<float>(sa * ct + ca * st), 0, static_cast<float>(ca * ct - sa * st)));
      ++rays;
      if (i > 0) {
        bool exceeded = std::abs(old.dst - c.dst) > s.edgeDstThreshold;
        if (old.hit != c.hit || (old.hit && c.hit && exceeded)) {
          EdgeInfo e = FindEdge(s, old, c, cast);
          rays += s.edgeResolveIterations;
          if (e.pointA != engine::Vec3(0)) points.push_back(e.pointA);
          if (e.pointB != engine::Vec3(0)) points.push_back(e.pointB);
        }
      }
      points.push_back(c.point);
      old = c;
    }
    return rays;
  }

  // The fan mesh of outline `points` (world space), seen from the cone's object (`worldToLocal`).
  static void Mesh(const ViewConeSettings& s, const engine::Mat4& worldToLocal, const std::vector<engine::Vec3>& points,
                   ViewConeMesh& out);
  // A band `width` wide just inside the fan's outline (its vertices after the origin), in the same
  // local space, facing the sky: the brighter edge that makes the cone read on the water.
  static void Edge(const ViewConeMesh& fan, float width, ViewConeMesh& out);
  // Into a (dynamic) mesh: every stream; the triangles only when the vertex count changed, since a
  // fan's or a band's triangles follow from its count alone.
  static void Upload(const ViewConeMesh& m, engine::Mesh& mesh);
  // sin and cos of 0, step, 2 step ... steps × step, interleaved; the last few fans' tables are kept.
  static const std::vector<double>& Turns(int steps, double step);
};
