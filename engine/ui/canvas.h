// The UI canvas: a screen-space overlay drawn over the scene's cameras.
//   Canvas        the root of a UI tree; lays out its RectTransforms into screen rects and draws its
//                 graphics depth first in sibling order (later siblings on top). Canvases draw by
//                 `sortingOrder`, lowest first.
//   CanvasScaler  on the canvas: how many pixels a canvas unit is. With ScaleWithScreenSize the
//                 reference resolution is stretched to the screen, matching its width (0), its
//                 height (1) or a mix in between (log-space, so 0.5 treats halving and doubling alike).
//   CanvasGroup   on any UI object: fades (alpha) and disables (interactable, blocksRaycasts) a subtree.
// The canvas root sits at the screen's centre with the scale factor as its scale, so world positions
// under it are screen pixels (bottom-left origin).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace engine {

class Graphic;
class UiBatch;

class Canvas : public Component {
 public:
  struct Node {
    Ref<Graphic> graphic;
    float alpha = 1;             // canvas groups above it, multiplied
    bool blocksRaycasts = true;  // false under a canvas group that lets touches through
    Rect bounds;                 // the graphic's screen rect at layout: raycasts skip points outside it
  };

  void Visit(FieldVisitor& v) override;  // sortingOrder
  void OnActivate() override;
  void OnDeactivate() override;

  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Canvas units to pixels, as of the last layout.
  float ScaleFactor() const { return scaleFactor_; }
  // A canvas inside another canvas is laid out by the outer one.
  bool IsRootCanvas() const;

  // Lays the tree out for a screen of `screenSize` pixels and gathers its graphics in drawing order.
  void Layout(Vec2 screenSize);
  const std::vector<Node>& Nodes() const { return nodes_; }
  // Draws the graphics gathered by the last layout.
  void Draw(UiBatch& batch) const;
  // The topmost raycast target under `screenPoint` (pixels), as of the last layout; null if none.
  Graphic* Raycast(Vec2 screenPoint) const;

  // Lays out every canvas of the active scene now (before reading rects outside the frame).
  static void ForceUpdateCanvases();

 private:
  void Walk(Transform& t, const Rect& parentRect, const Affine2& parentMatrix, float alpha, bool blocks);
  void Gather(GameObject& g, float& alpha, bool& blocks);

  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
  std::vector<Node> nodes_;
};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  void Visit(FieldVisitor& v) override;  // uiScaleMode, scaleFactor, referenceResolution, matchWidthOrHeight

  // The scale factor for a screen of `screenSize` pixels.
  float ScaleFactorFor(Vec2 screenSize) const;

  ScaleMode Mode() const { return mode_; }
  void SetMode(ScaleMode m) { mode_ = m; }
  float ConstantScaleFactor() const { return scaleFactor_; }
  void SetConstantScaleFactor(float s) { scaleFactor_ = s; }
  Vec2 ReferenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 r) { referenceResolution_ = r; }
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }

 private:
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  float scaleFactor_ = 1;                 // ConstantPixelSize: pixels per unit
  Vec2 referenceResolution_{1080, 1920};  // units the screen is designed in
  float match_ = 0;                       // 0 = match width, 1 = match height
};

class CanvasGroup : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // alpha, interactable, blocksRaycasts

  float Alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool i) { interactable_ = i; }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool b) { blocksRaycasts_ = b; }

  // False when a canvas group on `object` or above it is not interactable.
  static bool AllowsInteraction(const GameObject& object);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace engine
