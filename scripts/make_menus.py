#!/usr/bin/env python3
"""Writes the game's menus and HUD as template files under content/UI/Menus/ (and the small templates
they spawn under content/UI/), and puts them into a scene: each menu is one placed template among
the Canvas children, and the economy and menu managers are one object of their own, so that the
scene's other parts merge untouched.

    python3 scripts/make_menus.py                          # templates only
    python3 scripts/make_menus.py --into Scenes/Game.json  # and place them in that scene

Layout is in canvas units of the 540 x 960 reference screen; anchors keep the HUD at the edges on
taller phones. Texts are language keys (LocalizeText), numbers are filled in by the game.
"""
import argparse
import json
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
UI_LAYER = 5
FONT = "Fonts/DejaVuSansFlags.json"
WHITE, INK, SHADOW = "#FFFFFF", "#1B2B3A", "#0D2236AA"
PRESSED = "#C9C9C9"
GENERATED = "by scripts/make_menus.py; edit the script, not this file"
COIN = "#FFD23F"



def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def node(name, r, components=(), children=(), active=True):
    n = {"name": name, "layer": UI_LAYER, "rect": r}
    if not active:
        n["active"] = False
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def stretch(name, components=(), children=(), inset=0, active=True):
    return node(name, rect((0, 0), (1, 1), size=(-2 * inset, -2 * inset)), components, children, active)


def image(sprite=None, color=None, sliced=False, raycast=False, **extra):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if sliced:
        c["imageType"] = "Sliced"
    c.update(extra)
    return c


def label(text, size, color=WHITE, align="Center", valign="Middle", localize=True, bold=True, fit=True, group=None):
    c = {"type": "TextLabel", "text": ("<b>[%s]</b>" % text if bold else "[%s]" % text) if localize else text,
         "fontSize": size, "alignment": align, "verticalAlignment": valign, "color": color, "font": FONT}
    fitter = {"type": "FitText", "minFontSize": max(12, size // 2)}
    if group:
        fitter["group"] = group  # the labels of one group share the size the longest of them needs
    extra = [fitter] if fit else []
    return ([c, {"type": "LocalizeText"}] if localize else [c]) + extra


def text(name, key, size, r, color=WHITE, shadow=False, **kw):
    """A label; with `shadow`, a dark copy two units down-right sits behind it (white text on the sea)."""
    kids = []
    if shadow:
        kids.append(stretch("Shadow", label(key, size, SHADOW, **kw)))
        kids[0]["rect"]["anchoredPosition"] = [2, -2]
    return node(name, r, label(key, size, color, **kw), kids)


def button(name, r, sprite, calls, children=(), extra=()):
    return node(name, r, [image(sprite, sliced=True, raycast=True),
                          {"type": "Button", "pressedColor": PRESSED, "onClick": [{"target": t, "method": m} for t, m in calls]},
                          *extra], children)


def write(path, obj):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump({"_generated": GENERATED, "objects": [obj]}, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote content/" + path)


# ---- small templates --------------------------------------------------------------------------------
def small_templates():
    write("UI/ScreenCoin.json", node("ScreenCoin", rect((0.5, 0.5), (0.5, 0.5), size=(44, 44)),
                                     [image("UI/Coin.png"), {"type": "CoinMover", "speed": 1400}]))
    write("UI/WorldCoin.json", node("WorldCoin", rect((0.5, 0.5), (0.5, 0.5), size=(48, 48)), [image("UI/Coin.png")]))
    write("UI/ArrowMarker.json", node("ArrowMarker", rect((0, 0), (0, 0), size=(72, 72)),
                                      [image("UI/Arrow.png"), {"type": "Arrow"}], active=False))
    write("UI/LevelDot.json", node("LevelDot", rect((0, 0.5), (0, 0.5), size=(100, 64)), [], [
        node("Dot", rect((0.5, 0.5), (0.5, 0.5), size=(64, 64)), [image("UI/DotOff.png")]),
        node("Number", rect((0, 0), (1, 1)), label("?", 26, INK, localize=False))]))


# ---- the menus --------------------------------------------------------------------------------------
# The start screen: the drawn logo (or, after a level end, what the level brought), the stage's level
# dots with the current one numbered, and the tap hint. The HUD and the stick behind its veil hide
# while it is open.
START_HIDES = ["Canvas/MissionLabel", "Canvas/FuelPanel", "Canvas/Joystick"]


def celebration():
    m = "#StartGameMenu/Celebration"
    return node("Celebration", rect((0, 1), (1, 1), (0, -120), (-40, 340), (0.5, 1)),
                [image("UI/PanelDeepSliced.json", color="#1E4E79EE", sliced=True)], [
        node("Flare", rect((0.5, 1), (0.5, 1), (0, 20), (150, 150), (0.5, 0.5)), [image("UI/Star.png")]),
        text("Complete", "", 44, rect((0, 1), (1, 1), (0, -92), (-40, 60), (0.5, 1)), localize=False),
        # The coin and the count side by side, the pair centred: the count starts right after the coin.
        node("Coins", rect((0.5, 1), (0.5, 1), (0, -160), (200, 60), (0.5, 1)), [], [
            node("Icon", rect((0, 0.5), (0, 0.5), (27, 0), (54, 54)), [image("UI/Coin.png")]),
            node("Count", rect((0, 0), (1, 1), (35, 0), (-70, 0)), label("+0", 40, COIN, align="Left", localize=False))]),
        # The new ship: its picture over its name.
        node("Ship", rect((0, 1), (1, 1), (0, -222), (-40, 96), (0.5, 1)), [], [
            node("Icon", rect((0.5, 1), (0.5, 1), (0, 0), (64, 56), (0.5, 1)), [image("UI/Ship.png", preserveAspect=True)]),
            node("Name", rect((0, 0), (1, 0), (0, 0), (-20, 40), (0.5, 0)), label("", 28, WHITE, localize=False))], active=False),
    ], active=False)


def start_menu():
    m = "#StartGameMenu/Celebration"
    return stretch("StartGameMenu", [{"type": "StartGameMenu", "hideWhileOpen": START_HIDES, "title": "#StartGameMenu/Title",
                                      "celebration": m, "completeText": m + "/Complete:TextLabel",
                                      "coinsText": m + "/Coins/Count:TextLabel", "shipText": m + "/Ship/Name:TextLabel",
                                      "shipRow": m + "/Ship"}], [
        stretch("TapToStart", [image(color="#0D2236A6", raycast=True), {"type": "TapToStartButton", "onPointerDown": True}]),
        node("Title", rect((0.5, 1), (0.5, 1), (0, -110), (480, 300), (0.5, 1)), [image("UI/Logo.png", preserveAspect=True)]),
        celebration(),
        node("Stages", rect((0.5, 1), (0.5, 1), (0, -520), (500, 80)),
             [{"type": "LevelBar", "circleTemplate": "UI/LevelDot.json", "onSprite": "UI/DotOn.png", "offSprite": "UI/DotOff.png",
               "currentSprite": "UI/DotNow.png", "startMaxValue": 5}]),
        node("TapHint", rect((0.5, 0), (0.5, 0), (0, 230), (420, 96)),
             [image("UI/ButtonOrangeSliced.json", sliced=True),
              {"type": "BreathAnimationUI", "curve": {"keys": [{"time": 0, "value": 1}, {"time": 0.7, "value": 1.06}, {"time": 1.4, "value": 1}]}}],
             [text("Text", "ui.tap_to_start", 34, rect((0, 0), (1, 1), size=(-40, 0))),
              node("Flare", rect((0.5, 0.5), (0.5, 0.5), (-180, 0), (36, 80)), [image("UI/Flare.png", color="#FFFFFF88"),
                   {"type": "FlareAnimation", "startPosX": -180, "endPosX": 180, "animationTime": 0.6, "animationDelayTime": 1.8}])]),
    ])


def gameplay_menu():
    hud = "#GameplayMenu"
    return stretch("GameplayMenu", [{"type": "GameplayMenu"}], [
        # The top band: sound, level and coins in one row of 56 units; the scene's mission label lies
        # under it, and the whole band stays within the top 12 % of the screen (115 of 960 units).
        node("Coins", rect((1, 1), (1, 1), (-10, -8), (140, 52), (1, 1)), [image("UI/PanelDeepSliced.json", color="#1E4E79E6", sliced=True)], [
            node("Icon", rect((0, 0.5), (0, 0.5), (28, 0), (44, 44)), [image("UI/Coin.png")]),
            node("Count", rect((0, 0), (1, 1), (28, 0), (-66, 0)),
                 [*label("0", 28, WHITE, align="Left", localize=False), {"type": "MoneyText"}]),
        ]),
        node("Level", rect((0.5, 1), (0.5, 1), (0, -4), (200, 60), (0.5, 1)), [], [
            node("Caption", rect((0, 1), (1, 1), (0, 0), (0, 30), (0.5, 1)),
                 [*label("[ui.level] 1", 24, WHITE, localize=False), {"type": "LevelText"}],
                 [node("Shadow", rect((0, 0), (1, 1), (2, -2)), label("", 24, SHADOW, localize=False))]),
            node("Progress", rect((0, 0), (1, 0), (0, 14), (-56, 14)),
                 [image("UI/BarBackSliced.json", color="#1B2B3A99", sliced=True),
                  {"type": "ProgressBar", "fillImage": hud + "/Level/Progress/Fill:Image",
                   "currentLevelText": hud + "/Level/Progress/Current/Number:TextLabel",
                   "nextLevelText": hud + "/Level/Progress/Next/Number:TextLabel"}], [
                node("Fill", rect((0, 0), (1, 1), size=(-6, -6)),
                     [image("UI/BarFill.png", imageType="Filled", fillMethod="Horizontal", fillAmount=0.0)]),
                node("Current", rect((0, 0.5), (0, 0.5), (-4, 0), (32, 32)), [image("UI/DotOn.png")],
                     [node("Number", rect((0, 0), (1, 1)), label("0", 18, INK, localize=False))]),
                node("Next", rect((1, 0.5), (1, 0.5), (4, 0), (32, 32)), [image("UI/DotOff.png")],
                     [node("Number", rect((0, 0), (1, 1)), label("1", 18, INK, localize=False))]),
            ]),
        ]),
        node("Sound", rect((0, 1), (0, 1), (80, -8), (52, 52), (0, 1)),  # clear of the log console's button, which grows with the screen
             [image("UI/SoundOn.png", raycast=True),
              {"type": "MuteToggle", "soundOnSprite": "UI/SoundOn.png", "soundOffSprite": "UI/SoundOff.png"},
              {"type": "Button", "pressedColor": PRESSED, "onClick": [{"target": hud + "/Sound:MuteToggle", "method": "Toggle"}]}]),
        button("MoreCoins", rect((1, 1), (1, 1), (-14, -160), (130, 52), (1, 1)), "UI/ButtonOrangeSliced.json",
               [(hud + "/MoreCoins:MoreMonyDebug", "OnClick")],
               [text("Text", "+500", 24, rect((0, 0), (1, 1)), localize=False)], [{"type": "MoreMonyDebug"}]),
        button("Reload", rect((1, 1), (1, 1), (-14, -220), (130, 52), (1, 1)), "UI/ButtonOrangeSliced.json",
               [(hud + "/Reload:ResetButton", "OnClick")],
               [text("Text", "debug.reload", 22, rect((0, 0), (1, 1), size=(-12, 0)))], [{"type": "ResetButton"}]),
    ], active=False)


# The shop is a bottom sheet in the stick's place (the ship does not steer in port): the quay, the
# docked ship and the boxes and coins flying between them stay in sight above it, framed there by
# the port's camera pose. Its rows are the height of a thumb; the scene adds the leave-port button
# in the strip kept free at its foot (SHOP_FOOT).
SHOP_HEIGHT, SHOP_FOOT, ROW_HEIGHT, ROW_STEP = 440, 98, 86, 92
TEXT_RECT = (-34, -252)  # the rows' texts: x offset and width less the row's, between the icon and the price


def row_text(name, key, y, h, size, group, localize=True, color=INK, width=0, bold=True):
    return node(name, rect((0, 0.5), (1, 0.5), (TEXT_RECT[0] - width / 2, y), (TEXT_RECT[1] - width, h)),
                label(key, size, color, align="Left", localize=localize, group=group, bold=bold))


def shop_row(name, y, icon, key, lines, price_button):
    """A row: its icon, its name, and below the name up to two lines (a text, a ten-segment bar)."""
    kids = [node("Icon", rect((0, 0.5), (0, 0.5), (42, 0), (58, 58)), [image(icon, preserveAspect=True)])]
    narrow = 40 if price_button["children"][-1]["name"] == "Lock" else 0  # room for the padlock beside the price
    kids.append(row_text("Name", key, 20 if lines else 0, 30, 24, "shop.names", width=narrow))
    for line in lines:
        kids.append(line)
    kids.append(price_button)
    return node(name, rect((0, 1), (1, 1), (0, y), (-24, ROW_HEIGHT), (0.5, 1)), [image("UI/PanelLightSliced.json", color="#EAF4FA", sliced=True)], kids)


def gain_line():
    return row_text("Gain", "", -6, 24, 19, "shop.lines", localize=False, color="#3D5568")


def segment_bar():
    return node("Bar", rect((0, 0.5), (1, 0.5), (TEXT_RECT[0], -28), (TEXT_RECT[1], 12)), [image("UI/SegmentsBack.png")],
                [node("Fill", rect((0, 0), (1, 1)), [image("UI/SegmentsFill.png", imageType="Filled", fillMethod="Horizontal", fillAmount=0.0)])])


def price_button(path, calls, extra=(), lock=False):
    kids = [node("Coin", rect((0, 0.5), (0, 0.5), (26, 2), (34, 34)), [image("UI/Coin.png")]),
            node("Price", rect((0, 0), (1, 1), (20, 2), (-56, 0)), label("0", 26, WHITE, localize=False, group="shop.prices"))]
    if lock:
        # Beside the price, outside the button: a padlock over the price would hide what it costs.
        kids.append(node("Lock", rect((0, 0.5), (0, 0.5), (-6, 2), (34, 34), (1, 0.5)), [image("UI/Lock.png")]))
    return button("Buy", rect((1, 0.5), (1, 0.5), (-8, 0), (146, 62), (1, 0.5)), "UI/ButtonOrangeSliced.json", calls, kids, extra)


def shop_panel():
    s = "#ShopPanel"
    ship_page = "/Pages/Ship"
    extras = "/Pages/Extras"
    rows = [-4 - k * ROW_STEP for k in range(3)]
    # The pages fill the sheet between its header (66 units) and its foot.
    pages = rect((0, 0), (1, 1), (0, (SHOP_FOOT - 66) / 2), (0, -(SHOP_FOOT + 66)))
    return node("ShopPanel", rect((0, 0), (1, 0), (0, 8), (-16, SHOP_HEIGHT), (0.5, 0)), [
        # Opaque: the world (the compass by the docked ship) must not show through the sheet.
        image("UI/PanelSolidSliced.json", color="#F4F8FB", sliced=True, raycast=True),
        {"type": "UpgradeShipView",
         "_boostCapacityButton": s + ship_page + "/Hold/Buy:Button", "_boostFuelCostButton": s + ship_page + "/Tank/Buy:Button",
         "_buyNewShip": s + ship_page + "/NextShip/Buy:Button",
         "_capacity": s + ship_page + "/Hold/Buy/Price:TextLabel", "_fuelSupply": s + ship_page + "/Tank/Buy/Price:TextLabel",
         "_newShip": s + ship_page + "/NextShip/Buy/Price:TextLabel",
         "capacity": s + ship_page + "/Hold/Bar/Fill:Image", "fuelSupply": s + ship_page + "/Tank/Bar/Fill:Image",
         "capacityGain": s + ship_page + "/Hold/Gain:TextLabel", "fuelGain": s + ship_page + "/Tank/Gain:TextLabel",
         "maxUpgrade": 10, "outOfReachSprite": "UI/ButtonGreySliced.json", "shipLock": s + ship_page + "/NextShip/Buy/Lock"},
        {"type": "TabPanel", "tabButtonsParent": s + "/Tabs", "tabPagesParent": s + "/Pages"},
        # The chosen tab green like the other actions, the other one in the HUD's deep blue: two green
        # tabs read as two buttons, not as a choice.
        {"type": "TabLook", "selectedSprite": "UI/ButtonGreenSliced.json", "otherSprite": "UI/PanelDeepSliced.json"},
    ], [
        # One header row: the title on the left, the two tabs on the right.
        text("Title", "shop.title", 30, rect((0, 1), (0.42, 1), (16, -10), (-20, 48), (0, 1)), color=INK),
        node("Tabs", rect((0.42, 1), (1, 1), (-12, -10), (-12, 48), (1, 1)), [], [
            button("ShipTab", rect((0, 0), (0.5, 1), (0, 0), (-6, 0), (0, 0.5)), "UI/ButtonGreenSliced.json", [],
                   [text("Text", "shop.tab_ship", 23, rect((0, 0), (1, 1), size=(-24, 0)), group="shop.tabs")]),
            button("ExtrasTab", rect((0.5, 0), (1, 1), (0, 0), (-6, 0), (1, 0.5)), "UI/ButtonGreenSliced.json", [],
                   [text("Text", "shop.tab_extras", 23, rect((0, 0), (1, 1), size=(-24, 0)), group="shop.tabs")]),
        ]),
        node("Pages", pages, [], [
            stretch("Ship", [], [
                shop_row("Hold", rows[0], "UI/Hold.png", "shop.cargo", [gain_line(), segment_bar()], price_button(s + ship_page + "/Hold", [])),
                shop_row("Tank", rows[1], "UI/Fuel.png", "shop.fuel", [gain_line(), segment_bar()], price_button(s + ship_page + "/Tank", [])),
                shop_row("NextShip", rows[2], "UI/Ship.png", "shop.ship", [row_text("About", "shop.ship_about", -12, 24, 19, "shop.lines", color="#3D5568", width=40, bold=False)],
                         price_button(s + ship_page + "/NextShip", [], lock=True)),
            ]),
            stretch("Extras", [], [improvement_row(0, rows[0], extras), improvement_row(1, rows[1], extras)], active=False),
        ]),
    ])


IMPROVEMENT_ICONS = ["UI/Bell.png", "UI/Flag.png"]


def improvement_row(index, y, page):
    path = "#ShopPanel" + page + "/Improvement%d" % index
    first = index == 0
    level = node("Level", rect((0, 0.5), (1, 0.5), (TEXT_RECT[0], -28), (TEXT_RECT[1], 20)),
                 [*label("[improvement.level] 1", 17, "#3D5568", align="Left", localize=False, group="shop.levels"),
                  {"type": "ImprovementLevelText", "isFirst": first}])
    about = row_text("About", "improvement.%d.about" % index, -6, 24, 19, "shop.lines", color="#3D5568", bold=False)
    row = shop_row("Improvement%d" % index, y, IMPROVEMENT_ICONS[index], "improvement.%d" % index, [about, level],
                   price_button(path, [(path + "/Buy:ImprovementBuyButton", "BuyClick")],
                                [{"type": "ImprovementBuyButton", "isFirst": first, "notActiveSprite": "UI/ButtonGreySliced.json"}]))
    price = row["children"][-1]["children"][1]
    price["components"].append({"type": "ImprovementPriceText", "isFirst": first})
    return row


def dialog(name, menu_type, title_key, body, buttons, extra_components=(), emoji=None):
    kids = [text("Title", title_key, 38, rect((0, 1), (1, 1), (0, -26), (-40, 52), (0.5, 1)), color=INK)]
    if emoji is not None:
        kids.append(node("Emoji", rect((0.5, 1), (0.5, 1), (0, -92), (120, 120), (0.5, 1)),
                         [image("UI/EmojiHappy0.png" if emoji else "UI/EmojiSad0.png"), {"type": "EmojiSetter", "isPositive": emoji}]))
    kids.extend(body)
    panel = node("Panel", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (470, 560)), [image("UI/PanelLightSliced.json", color="#FFFFFFF5", sliced=True, raycast=True)],
                 kids + buttons)
    return stretch(name, [{"type": menu_type, **dict(extra_components)}], [stretch("Dim", [image(color="#0D223699", raycast=True)]), panel],
                   active=False)


def win_menu():
    m = "#EndGameWinMenu/Panel"
    panel = "/Next"
    body = [text("Line", "ui.win0", 28, rect((0, 1), (1, 1), (0, -226), (-50, 90), (0.5, 1)), color=INK, fit=False)]
    next_panel = node("Next", rect((0, 0), (1, 0), (0, 30), (-40, 200), (0.5, 0)),
                      [{"type": "NextLevelPanel", "DoubleButton": m + panel + "/Double", "NoThanksButton": m + panel + "/NoThanks",
                        "ContinueButton": m + panel + "/Continue", "enableAds": True}], [
        node("From", rect((0.5, 1), (0.5, 1), (0, 20), (10, 10))),
        button("Double", rect((0, 1), (1, 1), (0, -14), (0, 84), (0.5, 1)), "UI/ButtonOrangeSliced.json", [(m + panel + ":NextLevelPanel", "DoubleClick")],
               [node("Coin", rect((0, 0.5), (0, 0.5), (40, 2), (44, 44)), [image("UI/Coin.png")]),
                text("Text", "ui.double_reward", 28, rect((0, 0), (1, 1), (24, 0), (-104, 0)), group="win.buttons")]),
        button("NoThanks", rect((0, 0), (1, 0), (0, 10), (-120, 60), (0.5, 0)), "UI/ButtonGreySliced.json", [(m + panel + ":NextLevelPanel", "NoClick")],
               [text("Text", "ui.no_thanks", 28, rect((0, 0), (1, 1), size=(-32, 0)), group="win.buttons")]),
        button("Continue", rect((0, 0.5), (1, 0.5), (0, 0), (0, 88)), "UI/ButtonGreenSliced.json", [(m + panel + ":NextLevelPanel", "ContinueClick")],
               [text("Text", "ui.continue", 28, rect((0, 0), (1, 1), size=(-32, 0)), group="win.buttons")]),
    ])
    next_panel["children"][3]["active"] = False
    return dialog("EndGameWinMenu", "EndGameWinMenu", "ui.win_title", body, [next_panel],
                  {"randomizeText": "#EndGameWinMenu/Panel/Line:TextLabel", "textCount": 6}, emoji=True)


def lose_menu():
    return dialog("EndGameLoseMenu", "EndGameLoseMenu", "ui.lose_title", [], [
        button("TryAgain", rect((0, 0), (1, 0), (0, 40), (-80, 90), (0.5, 0)), "UI/ButtonGreenSliced.json",
               [("#EndGameLoseMenu:EndGameLoseMenu", "NextClick")], [text("Text", "ui.try_again", 30, rect((0, 0), (1, 1), size=(-32, 0)))])],
        emoji=False)


def revive_menu():
    t = "#ReviveMenu/Panel/Timer"
    timer = node("Timer", rect((0.5, 1), (0.5, 1), (0, -100), (190, 190), (0.5, 1)),
                 [image("UI/DotOff.png", color="#DDE6EC"),
                  {"type": "ReviveTimer", "initialTime": 5, "fillImage": t + "/Fill:Image", "timeText": t + "/Seconds:TextLabel"}], [
        node("Fill", rect((0, 0), (1, 1)), [image("UI/DotOn.png", imageType="Filled", fillMethod="Radial360", fillAmount=1.0)]),
        node("Seconds", rect((0, 0), (1, 1)), label("5", 76, INK, localize=False)),
    ])
    return dialog("ReviveMenu", "ReviveMenu", "ui.revive", [timer], [
        button("Revive", rect((0, 0), (1, 0), (0, 120), (-80, 90), (0.5, 0)), "UI/ButtonGreenSliced.json",
               [("#ReviveMenu:ReviveMenu", "CloseClick")], [text("Text", "ui.revive", 28, rect((0, 0), (1, 1), size=(-32, 0)), group="revive.buttons")]),
        button("NoThanks", rect((0, 0), (1, 0), (0, 34), (-160, 64), (0.5, 0)), "UI/ButtonGreySliced.json",
               [("#ReviveMenu:ReviveMenu", "CloseClick")], [text("Text", "ui.no_thanks", 28, rect((0, 0), (1, 1), size=(-32, 0)), group="revive.buttons")]),
    ], {"reviveTimer": "#ReviveMenu/Panel/Timer:ReviveTimer"})


def flying_coins():
    return stretch("FlyingCoins", [])


MENUS = {"StartGameMenu": start_menu, "GameplayMenu": gameplay_menu, "ShopPanel": shop_panel,
         "EndGameWinMenu": win_menu, "EndGameLoseMenu": lose_menu, "ReviveMenu": revive_menu}


def write_menus():
    for name, make in MENUS.items():
        write("UI/Menus/%s.json" % name, make())


# ---- into a scene ---------------------------------------------------------------------------------
# The HUD and the shop lie on the scene's own Canvas, under its controls; the start screen, the dialogs
# and the flying coins lie on a canvas of their own drawn above it ("Dialogs"), so that nothing of the
# scene shows through them or takes their taps. The scene file is edited as text, one line per block,
# so that its own hand-kept layout stays as it is and merges stay small.
ON_CANVAS = ["GameplayMenu", "ShopPanel"]
ON_DIALOGS = ["StartGameMenu", "ReviveMenu", "EndGameLoseMenu", "EndGameWinMenu"]
PATHS = {**{n: "#Canvas/" + n for n in ON_CANVAS}, **{n: "#Dialogs/" + n for n in ON_DIALOGS}, "FlyingCoins": "#Dialogs/FlyingCoins"}


def economy_object(with_event_system):
    p = PATHS
    comps = [{"type": "EventSystem"}] if with_event_system else []
    comps += [
        {"type": "Menus::GUIManager", "prebakeCashedListUI": [p[n] + ":" + n for n in
                                                              ["StartGameMenu", "GameplayMenu", "ReviveMenu", "EndGameLoseMenu", "EndGameWinMenu"]]},
        {"type": "GUIConveyor"},
        {"type": "MenuOpener"},
        {"type": "CoinsManager", "_moneyText": p["GameplayMenu"] + "/Coins/Count:MoneyText", "moneyImage": p["GameplayMenu"] + "/Coins/Icon"},
        {"type": "CoinsTakeWorldManager", "coinTemplate": "UI/WorldCoin.json", "_parent": p["FlyingCoins"]},
        {"type": "CoinsTakeUIManager", "coinTemplate": "UI/ScreenCoin.json", "toPoint": p["GameplayMenu"] + "/Coins/Icon",
         "parent": p["FlyingCoins"], "canvasScaler": "#Dialogs:CanvasScaler"},
        {"type": "PurchasesManager"},
    ]
    return {"name": "Economy", "components": comps}


def record(name):
    # The record repeats the root's rect (a placed copy keeps the template's own layout without it):
    # whoever reads the scene sees where each menu sits without opening its template.
    return {"template": "UI/Menus/%s.json" % name, "rect": MENUS[name]()["rect"]}


def dialogs_object(scaler):
    return {"name": "Dialogs", "layer": UI_LAYER, "rect": rect((0, 0), (0, 0), size=(540, 960), pivot=(0, 0)),
            "components": [{"type": "Canvas", "sortingOrder": 10}, scaler],
            "children": [record(n) for n in ON_DIALOGS] + [flying_coins()]}


def place_into(scene_path, shop_active=True):
    full = os.path.join(ROOT, scene_path)
    with open(full) as f:
        lines = f.read().split("\n")
    parsed = json.loads("\n".join(lines))
    objects = parsed["objects"]
    canvas = next(o for o in objects if o.get("name") == "Canvas")
    scaler = next((c for c in canvas.get("components", []) if c["type"] == "CanvasScaler"), {"type": "CanvasScaler"})
    has_events = any(c.get("type") == "EventSystem" for o in objects if o.get("name") != "Economy" for c in o.get("components", []))

    # What an earlier run put in goes first: the two objects of our own, whole lines.
    lines = [l for l in lines if not (l.startswith('  {"name": "Economy"') or l.startswith('  {"name": "Dialogs"'))]
    at = next(i for i, l in enumerate(lines) if l.startswith('  {"name": "Canvas"'))
    lines.insert(at, "  " + json.dumps(economy_object(not has_events), ensure_ascii=False) + ",")
    lines.insert(at + 1, "  " + json.dumps(dialogs_object(scaler), ensure_ascii=False) + ",")
    kids = next(i for i in range(at + 2, len(lines)) if lines[i].strip().startswith('"children": ['))
    # On the scene's canvas a record may carry the scene's own additions (children, a place among
    # the controls): an existing record only gets its rect renewed, a missing one goes first.
    for k, name in enumerate(ON_CANVAS):
        r = record(name)
        if name == "ShopPanel" and not shop_active:
            r["active"] = False
        mark = '"template": "UI/Menus/%s.json"' % name
        found = next((i for i, l in enumerate(lines) if mark in l), None)
        if found is None:
            lines.insert(kids + 1 + k, "     " + json.dumps(r) + ",")
        else:
            lines[found] = re.sub(r'"rect": \{[^{}]*\}', '"rect": ' + json.dumps(r["rect"]), lines[found], count=1)
    text = "\n".join(lines)
    # The coin pools, in the scene's pool list.
    mine = ('{"name": "CoinsPool", "template": "UI/ScreenCoin.json", "preload": 10, "parent": "%s"}, '
            '{"name": "CoinsWorldPool", "template": "UI/WorldCoin.json", "preload": 0, "parent": "%s"}, ' % (PATHS["FlyingCoins"], PATHS["FlyingCoins"]))
    text = text.replace(mine, "")
    text = text.replace('"pools": [', '"pools": [' + mine, 1)
    if text.count(mine) != 1:
        raise SystemExit("no pool list in " + scene_path)
    text = text.replace(mine + "]", mine.rstrip(", ") + "]")
    json.loads(text)  # still a scene file
    with open(full, "w") as f:
        f.write(text)
    print("placed the menus into content/" + scene_path)


def preview_scene(scene_path):
    """A scene of the menus alone over a plain sea, for looking at them and for their pixel tests."""
    objects = [
        {"name": "Global", "components": [{"type": "GlobalObject"}], "children": [
            {"name": "Localization", "components": [{"type": "LanguageManager", "overridesInstaller": "Settings/OverridesInstaller.json",
                                                      "artInstaller": "Settings/ArtInstaller.json"}]}]},
        {"name": "GameManager", "components": [{"type": "GameManager", "dataInstaller": "Settings/DataInstaller.json",
                                                "artInstaller": "Settings/ArtInstaller.json", "overridesInstaller": "Settings/OverridesInstaller.json"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 30, -20], "euler": [60, 0, 0],
         "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": "#37B4D8"}]},
        {"name": "Pools", "components": [{"type": "PoolManager", "pools": []}]},
    ]
    canvas = {"name": "Canvas", "layer": UI_LAYER, "rect": rect((0, 0), (0, 0), size=(540, 960), pivot=(0, 0)),
              "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [540, 960]}]}
    text = '{"_generated": "%s",\n"objects": [\n' % GENERATED + "".join("  " + json.dumps(o) + ",\n" for o in objects)
    text += "  " + json.dumps(canvas)[:-1] + ',\n   "children": [\n     {"name": "Spacer", "layer": 5, "rect": {}}]}\n]}\n'
    full = os.path.join(ROOT, scene_path)
    with open(full, "w") as f:
        f.write(text)
    # No level hides the shop here: it starts closed, and tests open it themselves.
    place_into(scene_path, shop_active=False)


def c_path(name):
    return "#Canvas/" + name


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--into", help="scene file (content-relative) to place the menus into")
    ap.add_argument("--preview", help="write a scene of the menus alone (content-relative path)")
    args = ap.parse_args()
    small_templates()
    write_menus()
    if args.into:
        place_into(args.into)
    if args.preview:
        preview_scene(args.preview)


if __name__ == "__main__":
    main()
