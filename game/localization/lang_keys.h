// The keys that the game's code and screens look up. Every language file carries all of them (the
// content check lists any that a language lacks). Labels in content use them as their text, either
// whole ("ui.tap_to_start") or in brackets inside a longer text ("[ui.level] 3").
#pragma once

#include <array>
#include <string_view>

struct LangKeys {
  static constexpr std::string_view Level = "ui.level";                      // "[ui.level] 3"
  static constexpr std::string_view ImprovementLevel = "improvement.level";  // "[improvement.level] 2"
  static constexpr std::string_view WinPrefix = "ui.win";                    // ui.win0, ui.win1...: win menu lines
  static constexpr int WinTextCount = 5;                                     // ui.win0 to ui.win4 exist
  static constexpr std::string_view TapToStart = "ui.tap_to_start";
  static constexpr std::string_view ShopCargo = "shop.cargo";  // a larger hold
  static constexpr std::string_view ShopFuel = "shop.fuel";    // a larger tank
  static constexpr std::string_view ShopShip = "shop.ship";    // the next ship model
  static constexpr std::string_view Buy = "ui.buy";
  static constexpr std::string_view Max = "ui.max";  // an upgrade at its top level
  static constexpr std::string_view LeavePort = "ui.leave_port";
  static constexpr std::string_view Fuel = "ui.fuel";
  static constexpr std::string_view Continue = "ui.continue";
  static constexpr std::string_view NoThanks = "ui.no_thanks";
  static constexpr std::string_view DoubleReward = "ui.double_reward";
  static constexpr std::string_view Revive = "ui.revive";
  static constexpr std::string_view WinTitle = "ui.win_title";
  static constexpr std::string_view LoseTitle = "ui.lose_title";
  static constexpr std::string_view NextLevel = "ui.next_level";
  static constexpr std::string_view NoMission = "ui.no_mission";
  static constexpr std::string_view Language = "ui.language";  // the language's own name

  // Every key above except the win lines, which WinTextCount covers.
  static constexpr std::array<std::string_view, 19> kFixed{
      Level,    ImprovementLevel, TapToStart,   ShopCargo, ShopFuel, ShopShip,  Buy,       Max,       LeavePort, Fuel,
      Continue, NoThanks,         DoubleReward, Revive,    WinTitle, LoseTitle, NextLevel, NoMission, Language};
};
