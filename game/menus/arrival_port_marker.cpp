/*
 * Ties one arrow to the arrival port of the current order controller. Link finds the controller
 * and subscribes ShowArrival to its port event; ShowArrival makes the arrow for the first port and
 * afterwards only changes its target. Both subscriptions are kept as references so that OnDestroy
 * can undo them.
 */
#include "game/menus/arrival_port_marker.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/orders/order_controller.h"
#include "game/cargo/port.h"
#include "game/levels/level_manager.h"
#include "game/menus/arrow.h"
#include "game/menus/enemy_arrow.h"

ENGINE_REGISTER_COMPONENT(ArrivalPortMarker);

void ArrivalPortMarker::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("enemyArrow", enemyArrow);
  v.Field("color", color);
}

void ArrivalPortMarker::OnFirstFrame() {
  if (!enemyArrow) enemyArrow = GetComponent<EnemyArrow>();
  // The layout may exist already or come later in this frame: link now and on every level start.
  if (LevelManager* levels = engine::Scene::Active().FindFirst<LevelManager>()) {
    levels_ = levels;
    levels->levelStart.Add({this, &ArrivalPortMarker::Link});
  }
  Link();
}

void ArrivalPortMarker::OnDestroy() {
  if (OrderController* order = order_.Get()) order->InfoArrivalePort.Remove({this, &ArrivalPortMarker::ShowArrival});
  if (LevelManager* levels = levels_.Get()) levels->levelStart.Remove({this, &ArrivalPortMarker::Link});
}

void ArrivalPortMarker::Link() {
  OrderController* order = engine::Scene::Active().FindFirst<OrderController>();
  // The same controller found again must not get a second subscription; when none is found, the
  // earlier link stays.
  if (!order || order == order_.Get()) return;
  if (OrderController* old = order_.Get()) old->InfoArrivalePort.Remove({this, &ArrivalPortMarker::ShowArrival});
  order_ = order;
  order->InfoArrivalePort.Add({this, &ArrivalPortMarker::ShowArrival});
  // A port may have been chosen before the subscription, so the arrow is brought up to date at
  // once.
  ShowArrival();
}

void ArrivalPortMarker::ShowArrival() {
  OrderController* order = order_.Get();
  EnemyArrow* arrows = enemyArrow.Get();
  if (!order || !arrows) return;
  Port* arrival = order->ArrivalPort();
  engine::Transform* target = arrival ? &arrival->transform() : nullptr;
  if (Arrow* arrow = arrow_.Get()) {
    // A null target is passed on too when there is no port; the arrow is kept for the next one.
    arrow->SetTarget(target);
    return;
  }
  if (!target) return;
  engine::GameObject* player = order->_player.Get();
  arrow_ = arrows->AddArrow(target, player ? &player->transform() : nullptr, color);
}
