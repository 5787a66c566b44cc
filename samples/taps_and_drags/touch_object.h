// TouchObject: an object TouchController drags. The drag point's components are reordered by
// _chooseVector (XZY: the target is (point.x, point.z, point.y)); an axis whose _movedVector
// component is not exactly 1 keeps the object's own local value; the local position then closes the
// fraction clamp(_speedMoved × frame time, 0, 1) of the way to the target each frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"

class TouchObject : public engine::Component {
 public:
  enum class ChoosenVector { XYZ = 0, XZY = 1, YXZ = 2, YZX = 3, ZYX = 4, ZXY = 5 };

  ChoosenVector _chooseVector = ChoosenVector::XYZ;
  engine::Vec3 _movedVector{1, 1, 1};
  float _speedMoved = 1;        // per second
  engine::Vec3 PointVector{0};  // the drag point; TouchController sets it before each MouseDrag

  void Visit(engine::FieldVisitor& v) override;  // _chooseVector, _movedVector, _speedMoved
  void MouseDown() {}
  void MouseUp() {}
  void MouseDrag();  // one frame's step towards the target of PointVector
  engine::Vec3 GetMovedPosition(engine::Vec3 point) const;
};

template <>
struct engine::EnumNames<TouchObject::ChoosenVector> {
  static std::vector<std::string_view> Get() { return {"XYZ", "XZY", "YXZ", "YZX", "ZYX", "ZXY"}; }
};
