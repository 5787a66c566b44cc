/*
 * Lays out a UI tree, then draws and hit-tests from the flat list that layout leaves behind.
 * Layout places the root, then Walk goes down the active children depth first, passing on rect,
 * matrix, alpha and touch blocking, while Gather appends each enabled graphic to nodes_. Draw
 * reads that list forwards and Raycast backwards, so both see the tree as of the last layout. The
 * scaler supplies the pixels per unit, and canvas groups change what is passed down.
 */
#include "engine/ui/canvas.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

#include <cmath>

namespace engine {

template <>
struct EnumNames<CanvasScaler::ScaleMode> {
  static std::vector<std::string_view> Get() { return {"ConstantPixelSize", "ScaleWithScreenSize"}; }
};

ENGINE_REGISTER_COMPONENT(Canvas);
ENGINE_REGISTER_COMPONENT(CanvasScaler);
ENGINE_REGISTER_COMPONENT(CanvasGroup);

// ---- Canvas ----------------------------------------------------------------------------------------

void Canvas::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("sortingOrder", sortingOrder_);
}

void Canvas::OnActivate() {
  if (Scene* s = gameObject().GetScene()) s->System<UiSystem>().Register(this);
  // Lay out at once, so that elements placed before the first frame see the screen's rect.
  if (IsRootCanvas()) Layout(Screen::Size());
}

void Canvas::OnDeactivate() {
  if (Scene* s = gameObject().GetScene())
    if (auto* ui = s->FindSystem<UiSystem>()) ui->Unregister(this);
}

// Only enabled canvases above count, so disabling an outer canvas makes the inner one a root.
bool Canvas::IsRootCanvas() const {
  for (Transform* t = transform().Parent(); t; t = t->Parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->Enabled()) return false;
  return true;
}

void Canvas::Layout(Vec2 screen) {
  // Cleared before the size check, so a screen without area leaves nothing to draw or hit, while
  // the scale factor keeps its last value.
  nodes_.clear();
  if (screen.x <= 0 || screen.y <= 0) return;
  float s = 1;
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) s = scaler->ScaleFactorFor(screen);
  // Written as a negated test so that NaN is caught along with zero and negatives; s is a divisor
  // below.
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  scaleFactor_ = s;

  // The root covers the screen: its centre at the screen's centre, one unit = s pixels.
  Transform& t = transform();
  Vec3 centre(screen.x * 0.5f, screen.y * 0.5f, 0);
  // Layout owns the root's pose: position, rotation and scale set elsewhere are overwritten here.
  // Under a parent the world position has to be set, as the local one would be offset by the
  // parent.
  if (t.Parent()) {
    if (t.Position() != centre) t.SetPosition(centre);
  } else if (t.LocalPosition() != centre) {
    t.SetLocalPosition(centre);
  }
  if (t.LocalRotation() != Quat(1, 0, 0, 0)) t.SetLocalRotation(Quat(1, 0, 0, 0));
  if (t.LocalScale() != Vec3(s, s, 1)) t.SetLocalScale(Vec3(s, s, 1));
  // The screen in canvas units, centred on the origin. For 540x960 pixels and s = 0.5 it is {-540,
  // -960, 1080, 1920}, and m takes its corner (-540, -960) to pixel (0, 0).
  Rect rootRect{-screen.x * 0.5f / s, -screen.y * 0.5f / s, screen.x / s, screen.y / s};
  Affine2 m{{s, 0}, {0, s}, {centre.x, centre.y}};
  if (auto* rt = dynamic_cast<RectTransform*>(&t)) rt->ApplyRootLayout(rootRect, m);

  float alpha = 1;
  bool blocks = true;
  Gather(gameObject(), alpha, blocks);
  for (Transform* child : t.Children()) Walk(*child, rootRect, m, alpha, blocks);
}

// Groups are applied in a first pass, so they affect graphics on the same object whatever the
// component order. The changes go back through the references for the children: a 0.5 group under
// an inherited 0.8 passes on 0.4.
void Canvas::Gather(GameObject& g, float& alpha, bool& blocks) {
  const auto& comps = g.Components();
  if (comps.size() < 2) return;  // [0] is the transform
  for (size_t i = 1; i < comps.size(); ++i)
    if (auto* group = dynamic_cast<CanvasGroup*>(comps[i].get()); group && group->Enabled()) {
      alpha *= group->Alpha();
      blocks = blocks && group->BlocksRaycasts();
    }
  for (size_t i = 1; i < comps.size(); ++i)
    if (auto* gr = dynamic_cast<Graphic*>(comps[i].get()); gr && gr->Enabled()) {
      const RectTransform* rt = dynamic_cast<const RectTransform*>(&g.transform());
      nodes_.push_back({gr, alpha, blocks, rt ? rt->ScreenRect() : Rect{}});
    }
}

// alpha and blocks are copies, so a group in one branch leaves its siblings untouched.
void Canvas::Walk(Transform& t, const Rect& parentRect, const Affine2& parentMatrix, float alpha, bool blocks) {
  GameObject& g = t.gameObject();
  if (!g.ActiveSelf()) return;
  Rect rect;
  Affine2 m;
  if (auto* rt = dynamic_cast<RectTransform*>(&t)) {
    rt->ApplyLayout(parentRect, parentMatrix);
    rect = rt->LaidOutRect();
    m = rt->ScreenMatrix();
  } else {
    // A plain transform inside a canvas passes its parent's rect on, moved by its own pose.
    Vec3 lp = t.LocalPosition(), sc = t.LocalScale();
    const Quat& q = t.LocalRotation();
    Affine2 local{Vec2(q * Vec3(1, 0, 0)) * sc.x, Vec2(q * Vec3(0, 1, 0)) * sc.y, Vec2(lp)};
    m = parentMatrix * local;
    // Subtracting the position restates the parent's rect in this object's coordinates: a left
    // edge at -540 seen from x = 100 becomes -640.
    rect = Rect{parentRect.x - lp.x, parentRect.y - lp.y, parentRect.width, parentRect.height};
  }
  Gather(g, alpha, blocks);
  for (Transform* child : t.Children()) Walk(*child, rect, m, alpha, blocks);
}

void Canvas::Draw(UiBatch& batch) const {
  for (const Node& n : nodes_) {
    Graphic* g = n.graphic.Get();
    if (!g || n.alpha <= 0) continue;
    UiDrawContext ctx{g->rectTransform(), n.alpha};
    if (ctx.rect) g->Populate(batch, ctx);
  }
}

Graphic* Canvas::Raycast(Vec2 p) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    // The box test first: most elements are nowhere near the touch, and it needs no lookup.
    if (!it->blocksRaycasts || !it->bounds.Contains(p)) continue;
    Graphic* g = it->graphic.Get();
    // Active state and target flag are read now, not at layout, so an element switched off since
    // then lets the touch reach the one below. Alpha is not consulted.
    if (g && g->RaycastTarget() && g->IsActiveAndEnabled() && g->HitTest(p)) return g;
  }
  return nullptr;
}

void Canvas::ForceUpdateCanvases() {
  if (UiSystem* ui = UiSystem::Active()) ui->Layout();
}

// ---- CanvasScaler ----------------------------------------------------------------------------------

void CanvasScaler::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("uiScaleMode", mode_);
  v.Field("scaleFactor", scaleFactor_);
  v.Field("referenceResolution", referenceResolution_);
  v.Field("matchWidthOrHeight", match_);
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return scaleFactor_ > 0 ? scaleFactor_ : 1.f;
  if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float m = std::clamp(match_, 0.f, 1.f);
  float logW = std::log2(screen.x / referenceResolution_.x);
  // Mixing logarithms gives a geometric mean. For a 2160x1920 screen and a 1080x1920 reference,
  // logW is 1 and logH is 0, so match 0 gives 2, match 1 gives 1 and match 0.5 gives about 1.41.
  float logH = std::log2(screen.y / referenceResolution_.y);
  return std::exp2(logW + (logH - logW) * m);
}

// ---- CanvasGroup -----------------------------------------------------------------------------------

void CanvasGroup::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("alpha", alpha_);
  v.Field("interactable", interactable_);
  v.Field("blocksRaycasts", blocksRaycasts_);
}

// One enabled, non-interactable group anywhere up the parent chain is enough; a group further down
// cannot lift it.
bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    for (auto* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->Enabled() && !g->Interactable()) return false;
  return true;
}

}  // namespace engine
