#!/usr/bin/env python3
"""Writes the hub's screen into scenes/HUB.json (its "HubCanvas" object; the rest of the scene
is left as it is) and the level screen, item tile and stage marker templates into templates/.
Places are given as on the 1080x1920 reference screen: x, y of the top-left corner from the
screen's top-left, width, height; each element is anchored to the nearest edge (or the
centre), so it keeps its distance from that edge on taller or wider phones.
Run it again after changing the layout; the output is the same on every machine."""
import json, math, os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)
W, H = 1080, 1920

NAVY = "#141A2E"
PANEL = "#1F2844D9"  # 85 %
CYAN = "#38D6FF"
GOLD = "#FFC83A"
GREEN = "#3CCB5A"
RED = "#FF4A4A"
WHITE = "#FFFFFF"
BLUE = "#3A8DFF"
VIOLET = "#9B5CFF"

BOLD = "fonts/DejaVuSans-Bold.ttf"
REGULAR = "fonts/DejaVuSans.ttf"
COINS = "ui/screens/coins.json"
# Baked by the pictures stage (tools/bake/ui/).
DISC = "ui/screens/disc.json"
RING = "ui/screens/ring.json"
PILL = "ui/screens/pill.json"
FRAME = "ui/screens/frame.json"
PADLOCK = "ui/screens/padlock.json"
DROP = "ui/screens/drop.json"
FIGURE = "ui/screens/figure.json"
FIGURE_OUTLINE = "ui/screens/figure_outline.json"
EIGHT = "ui/screens/eight.json"
NEEDLE = "ui/screens/needle.json"
HAND = "ui/screens/hand.json"
SLICED = (PILL, FRAME)


def anchor(lo, size, full):
    """0, 0.5 or 1: the nearest edge of the span, or the centre."""
    mid = lo + size / 2
    if mid < full / 3:
        return 0.0
    if mid > full * 2 / 3:
        return 1.0
    return 0.5


def rect(x, y, w, h):
    """A RectTransform for a box on the reference screen (y down from the top)."""
    ax = anchor(x, w, W)
    ay = 1.0 - anchor(y, h, H)
    cx = x + w / 2
    cy = H - (y + h / 2)
    return {"type": "RectTransform", "fields": {
        "anchorMin": [ax, ay], "anchorMax": [ax, ay], "pivot": [0.5, 0.5],
        "anchoredPosition": [round(cx - ax * W, 2), round(cy - ay * H, 2)],
        "sizeDelta": [w, h]}}


def inner(x, y, w, h, pw, ph):
    """A box inside a parent of size pw x ph, x, y from the parent's top-left."""
    return {"type": "RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
        "anchoredPosition": [round(x + w / 2 - pw / 2, 2), round(ph / 2 - (y + h / 2), 2)],
        "sizeDelta": [w, h]}}


def stretch():
    return {"type": "RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
        "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}}


def image(color=WHITE, sprite=None, target=False, **extra):
    f = {"color": color, "raycastTarget": target}
    if sprite:
        f["sprite"] = sprite
        if sprite in SLICED:
            f["type"] = "Sliced"
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(t, size, color=WHITE, bold=True, align="MiddleCenter", coins=False):
    f = {"text": t, "fontSize": size, "color": color, "alignment": align,
         "font": BOLD if bold else REGULAR, "raycastTarget": False, "wrap": False}
    if coins:
        f["spriteSheet"] = COINS
    return {"type": "Text", "fields": f}


def obj(name, *components, children=None, active=True, oid=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    o["components"] = list(components)
    if children:
        o["children"] = children
    return o


def with_id(component, cid):
    c = dict(component)
    c["id"] = cid
    return c


def sound(name, clip, oid):
    """A sound of the screen: its source on the "Other" channel and its clip."""
    return obj(name, {"type": "AudioSource", "fields": {"mixer": "audio/GameMixer.json",
                                                        "outputGroup": "Other"}},
               {"id": oid, "type": "AudioHelper", "fields": {"audioClips": [clip]}})


def pointing_hand(x, y):
    """The tutorials' hand, hidden until a tutorial asks for it, standing at x, y of the
    reference screen. The fingertip is the picture's pivot, so pointing puts it on the target.
    Nothing in it takes a touch: the hand never catches a press meant for what it points at."""
    return obj("Hand", {"type": "RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
        "anchoredPosition": [x - W / 2, H / 2 - y], "sizeDelta": [0, 0]}},
        {"type": "Animator", "fields": {"controller": "anim/TutorHand.controller.json"}},
        oid="hand", active=False, children=[
            dict(obj("Ripple", {"type": "RectTransform", "fields": {
                "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                "sizeDelta": [140, 140]}}, image(WHITE, RING)),
                transform={"scale": [0, 0, 1]}),
            obj("Picture", {"type": "RectTransform", "fields": {
                "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.14, 0.86],
                "sizeDelta": [220, 220]}}, image(WHITE, HAND)),
        ])


def tutor_hand(canvas_ref):
    return {"type": "TutorHand", "fields": {"hand": {"ref": "hand"}, "canvas": {"ref": canvas_ref}}}


TAP = {"target": {"ref": "tapSound"}, "method": "Play"}


def button(name, box, color, label, label_color, calls, size=64, oid=None):
    """A pill button with its label; `calls` is the onClick list, after the tap sound."""
    return obj(name, box, image(WHITE, PILL, target=True),
               {"type": "Button", "fields": {"normalColor": color, "onClick": [TAP] + calls}},
               children=[obj("Label", stretch(), text(label, size, label_color))], oid=oid)


def money(rt):
    return obj("Money", rt, image(PANEL, PILL),
               {"type": "MoneyUI", "fields": {"moneyText": {"ref": "moneyText"}}},
               children=[obj("Amount", stretch(), with_id(
                   text("0 <sprite=0>", 60, GOLD, coins=True), "moneyText"))])


def write(path, data):
    full = os.path.join(CONTENT, path)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- the level screen ----

ZONES = [(0.5, "x2", BLUE), (0.38, "x3", VIOLET), (0.29, "x5", GOLD), (0.21, "x3", VIOLET),
         (0.12, "x2", BLUE)]
WHEEL_R = 420


def wheel_zones():
    zones = []
    for i, (fill, label, color) in enumerate(ZONES):
        lo = ZONES[i + 1][0] if i + 1 < len(ZONES) else 0.0
        mid = (lo + fill) / 2 * 2 * math.pi  # clockwise from the left
        lx = -math.cos(mid) * WHEEL_R * 0.72
        ly = math.sin(mid) * WHEEL_R * 0.72
        zones.append(obj("Zone%d" % i, stretch(), image(color, DISC, type="Filled",
                         fillMethod="Radial360", fillOrigin=3, fillClockwise=True,
                         fillAmount=fill),
                         children=[obj("Label", {"type": "RectTransform", "fields": {
                             "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                             "pivot": [0.5, 0.5],
                             "anchoredPosition": [round(lx, 2), round(ly, 2)],
                             "sizeDelta": [160, 90]}}, text(label, 64, NAVY))]))
    return zones


def level_screen():
    d = 2 * WHEEL_R
    wheel = obj("Wheel", rect(540 - WHEEL_R, 1160 - WHEEL_R, d, d), {"id": "wheel",
                "type": "CircleBar", "fields": {
                    "circlesRoot": {"ref": "zones"}, "currentCircleText": {"ref": "circleText"},
                    "arrow": {"ref": "needle"}, "minFakeArrow": {"ref": "minArrow"},
                    "maxFakeArrow": {"ref": "maxArrow"}}},
                children=[
                    obj("Zones", stretch(), children=wheel_zones(), oid="zones"),
                    # The needle pivots at its base in the wheel's centre; the two reference
                    # arrows lie just short of the flat side, so every turn between them
                    # passes over the top.
                    obj("Needle", {"type": "RectTransform", "fields": {
                        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0],
                        "anchoredPosition": [0, 0], "sizeDelta": [40, WHEEL_R - 20]}},
                        image(WHITE, NEEDLE), oid="needle"),
                    obj("Cap", inner(WHEEL_R - 55, WHEEL_R - 55, 110, 110, d, d),
                        image(NAVY, DISC), children=[
                            obj("Rim", stretch(), image(GOLD, RING))]),
                    obj("MinArrow", {"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}},
                        oid="minArrow"),
                    obj("MaxArrow", {"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}},
                        oid="maxArrow"),
                ])
    wheel["children"][3]["transform"] = {"rotation": [0, 0, 89.5]}
    wheel["children"][4]["transform"] = {"rotation": [0, 0, -89.5]}

    end = obj("EndScreen", stretch(), image("#141A2ED9"),
              {"id": "endUI", "type": "EndUI", "fields": {
                  "winUI": {"ref": "win"}, "loseUI": {"ref": "lose"},
                  "NextBtn": {"ref": "nextBtn"}, "StopCircleBarBtn": {"ref": "stopBtn"},
                  "circleBar": {"ref": "wheel"}, "moneyText": {"ref": "reward"},
                  "tickSound": {"ref": "tickSound"}, "stopSound": {"ref": "stopSound"},
                  "coinsSound": {"ref": "coinsSound"}}},
              active=False, children=[
                  obj("WinBanner", rect(140, 330, 800, 180), image(PANEL, PILL),
                      children=[obj("Label", stretch(), text("VICTORY", 120, GOLD))], oid="win"),
                  obj("LoseBanner", rect(140, 330, 800, 180), image(PANEL, PILL),
                      children=[obj("Label", stretch(), text("DEFEAT", 120, RED))], oid="lose"),
                  obj("Reward", rect(190, 560, 700, 140), with_id(
                      text("0 <sprite=0>", 100, GOLD, coins=True), "rewardText"), oid="reward"),
                  wheel,
                  obj("CurrentMultiplier", rect(390, 1200, 300, 100),
                      with_id(text("x2", 80, WHITE), "circleTextC"), oid="circleText"),
                  button("StopCircleBarBtn", rect(190, 1480, 700, 170), GOLD, "STOP", NAVY,
                         [{"target": {"ref": "endUI"}, "method": "StopCircleBar"}], size=90,
                         oid="stopBtn"),
                  dict(button("NextBtn", rect(240, 1700, 600, 140), GREEN, "NEXT", WHITE,
                              [{"target": {"ref": "endUI"}, "method": "NextClick"}],
                              oid="nextBtn"), active=False),
              ])

    tile_w = 500
    new_item = obj("NewItemDisplay", stretch(), image("#000000CC"),
                   {"id": "newItemUI", "type": "NewItemUI", "fields": {
                       "percentText": {"ref": "percent"},
                       "rewardsData": "catalogue/Rewards.json",
                       "newItem": {"ref": "newTile"}, "nextBtn": {"ref": "newNext"},
                       "unlockSound": {"ref": "unlockSound"}, "burstEffect": {"ref": "burst"}}},
                   active=False, children=[
                       obj("Title", rect(140, 330, 800, 130), text("NEW ITEM", 100, CYAN)),
                       obj("NewItemTile", rect(290, 560, tile_w, tile_w), image("#2B3658", FRAME),
                           {"type": "Item", "fields": {
                               "image": {"ref": "nPic"}, "newItemImage": {"ref": "nFill"},
                               "backImage": {"ref": "nBack"}}}, oid="newTile", children=[
                               obj("Back", inner(75, 75, 350, 350, 500, 500), image(WHITE),
                                   oid="nBack", active=False),
                               obj("Picture", inner(75, 75, 350, 350, 500, 500), image(WHITE),
                                   oid="nPic"),
                               obj("Fill", inner(75, 75, 350, 350, 500, 500), image(WHITE, type="Filled",
                                   fillMethod="Vertical", fillOrigin=0, fillAmount=0),
                                   oid="nFill", active=False)]),
                       obj("Percent", rect(290, 1100, 500, 130), with_id(
                           text("0%", 100, WHITE), "percentT"), oid="percent"),
                       obj("NewItemBurst", rect(190, 460, 700, 700), image(GOLD + "55", DISC),
                           oid="burst", active=False),
                       button("NewItemNextBtn", rect(240, 1480, 600, 160), GREEN, "NEXT", WHITE,
                              [{"target": {"ref": "endUI"}, "method": "NextClick"}], size=80,
                              oid="newNext"),
                   ])

    bar_w = 700
    root = obj("LevelScreen", stretch(),
               {"id": "levelCanvas", "type": "Canvas", "fields": {"referenceResolution": [W, H],
                                             "matchWidthOrHeight": 0.5, "sortOrder": 5}},
               tutor_hand("levelCanvas"),
               {"type": "GameUI", "fields": {
                   "EightImage": {"ref": "eight"}, "currentLevelText": {"ref": "levelText"},
                   "newItemUI": {"ref": "newItemUI"}, "progBarScript": {"ref": "bar"},
                   "endUI": {"ref": "endUI"}}},
               children=[
                   money(rect(700, 40, 340, 100)),
                   button("RestartBtn", rect(40, 40, 300, 100), PANEL, "RESTART", WHITE,
                          [{"instanceOf": "GameUI", "method": "RestartLevel"}], size=48),
                   obj("LevelTitle", rect(240, 160, 600, 110), with_id(
                       text("LEVEL", 84, WHITE), "levelTextC"), oid="levelText"),
                   obj("StageBar", rect(190, 290, bar_w, 60),
                       {"id": "bar", "type": "ProgBarScript", "fields": {
                           "layoutTransform": {"ref": "markers"}, "fillImage": {"ref": "fill"},
                           "stagePrefab": "templates/StageMarker.json"}},
                       children=[
                           obj("Back", inner(0, 20, bar_w, 20, bar_w, 60), image(PANEL)),
                           obj("Fill", inner(0, 20, bar_w, 20, bar_w, 60), image(
                               CYAN, type="Filled", fillMethod="Horizontal", fillOrigin=0,
                               fillAmount=0), oid="fill"),
                           obj("Markers", stretch(), {"type": "GridLayoutGroup", "fields": {
                               "cellSize": [60, 60], "spacing": [100, 0],
                               "constraint": "Flexible"}}, oid="markers"),
                       ]),
                   obj("EightImage", rect(415, 1300, 250, 400), image("#38D6FFB0", EIGHT),
                       oid="eight", active=False),
                   end,
                   new_item,
                   obj("Sounds", children=[
                       sound("TapSound", "ui/tap.wav", "tapSound"),
                       sound("TickSound", "ui/wheel_tick.wav", "tickSound"),
                       sound("StopSound", "ui/wheel_stop.wav", "stopSound"),
                       sound("CoinsSound", "ui/coins.wav", "coinsSound"),
                       sound("UnlockSound", "ui/unlock.wav", "unlockSound")]),
                   # On the centre of the hint, so its gesture traces the figure-eight.
                   pointing_hand(415 + 250 / 2, 1300 + 400 / 2),
               ])
    return {"objects": [root]}


def stage_marker():
    def look(name, color, size):
        o = (60 - size) / 2
        return obj(name, inner(o, o, size, size, 60, 60), image(color, DISC), oid=name.lower())
    return {"objects": [obj("StageMarker", {"type": "RectTransform", "fields": {
        "sizeDelta": [60, 60]}}, {"type": "ProgBarStage", "fields": {
            "past": {"ref": "past"}, "current": {"ref": "current"}, "future": {"ref": "future"}}},
        children=[look("Past", CYAN, 44), look("Current", GOLD, 60),
                  look("Future", "#3A4466", 40)])]}


# ---- the hub ----

def item_tile():
    return {"objects": [obj("ItemTile", {"type": "RectTransform", "fields": {
        "sizeDelta": [300, 300]}}, image("#2B3658", FRAME, target=True),
        {"id": "item", "type": "Item", "fields": {
            "image": {"ref": "pic"}, "newItemImage": {"ref": "newPic"},
            "backImage": {"ref": "back"}, "lockUI": {"ref": "lock"}, "BuyBtn": {"ref": "buy"},
            "priceText": {"ref": "price"}}},
        children=[
            obj("Back", inner(50, 50, 200, 200, 300, 300), image(WHITE), oid="back",
                active=False),
            obj("Picture", inner(50, 50, 200, 200, 300, 300), image(WHITE), oid="pic"),
            obj("NewPicture", inner(50, 50, 200, 200, 300, 300), image(
                WHITE, type="Filled", fillMethod="Vertical", fillOrigin=0, fillAmount=0),
                oid="newPic", active=False),
            obj("Lock", stretch(), image("#0000008C", FRAME), oid="lock", children=[
                obj("Padlock", inner(105, 50, 90, 105, 300, 300), image(WHITE, PADLOCK))]),
            # The buy button stands over the lock and goes with it; a direct child of the tile
            # so scripts find it as "WeaponTile1/BuyBtn".
            obj("BuyBtn", inner(30, 200, 240, 76, 300, 300), image(WHITE, PILL, target=True),
                {"type": "Button", "fields": {"normalColor": GREEN, "onClick": [
                    {"target": {"ref": "item"}, "method": "TryBuyWeapon"}]}}, oid="buy",
                children=[obj("Price", stretch(), with_id(
                    text("200 <sprite=0>", 44, WHITE, coins=True), "priceC"), oid="price")]),
        ])]}


PAGES = [("Bodies", 6), ("Colors", 9), ("Weapons", 6)]


def page(kind, slots):
    cells = []
    for i in range(slots):
        cells.append(obj("%sSlot%d" % (kind, i), {"type": "RectTransform", "fields": {
            "sizeDelta": [300, 300]}}, image("#18203A", FRAME, target=True),
            {"type": "Slot", "fields": {"lockImage": {"ref": "%sLock%d" % (kind, i)}}},
            children=[obj("Lock", inner(105, 97, 90, 105, 300, 300), image("#5A6380", PADLOCK),
                          oid="%sLock%d" % (kind, i), active=False)]))
    return obj("%sTab" % kind, rect(0, 1180, 1080, 540), image(PANEL),
               {"type": "RectMask"},
               {"type": "ScrollRect", "fields": {"content": {"ref": "%sGrid" % kind},
                                                 "horizontal": False}},
               oid="%sTab" % kind, children=[
                   obj("Content", {"type": "RectTransform", "fields": {
                       "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                       "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}},
                       {"type": "GridLayoutGroup", "fields": {
                           "cellSize": [300, 300], "spacing": [30, 30],
                           "padding": {"left": 45, "right": 45, "top": 45, "bottom": 45},
                           "constraint": "FixedColumnCount", "constraintCount": 3,
                           "fitContent": True}}, oid="%sGrid" % kind, children=cells)])


def equipment(name, x, label, lock, lock_size):
    lw, lh = lock_size
    return obj(name, rect(x, 560, 220, 220), image("#2B3658", DISC, target=True),
               {"type": "Slot", "fields": {"lockImage": {"ref": name + "Lock"}}}, oid=name,
               children=[
                   obj("Rim", stretch(), image(CYAN + "80", RING)),
                   obj("Lock", inner((220 - lw) / 2, (220 - lh) / 2, lw, lh, 220, 220),
                       image("#8A93B0", lock), oid=name + "Lock", active=False),
                   obj("Label", inner(-40, 230, 300, 70, 220, 220), text(label, 52, WHITE))])


def hub_canvas():
    tabs = []
    for i, (kind, _) in enumerate(PAGES):
        tabs.append(obj("%sBtn" % kind, rect(30 + 350 * i, 1040, 320, 120),
                        image(WHITE, PILL, target=True),
                        {"type": "Button", "fields": {"normalColor": PANEL,
                                                      "disabledColor": CYAN, "onClick": [
                            TAP, {"target": {"ref": "hubUI"}, "method": "%sTabClick" % kind}]}},
                        oid="%sBtn" % kind,
                        children=[obj("Label", stretch(), text(kind.upper(), 56, WHITE))]))
    fields = {"ChoosenWeaponEffect": {"ref": "equipped"}, "IsDragSystem": True,
              "ItemPrefabs": "templates/ItemTile.json", "PlayBtn": {"ref": "play"},
              "ColorSlot": {"ref": "ColorSlot"}, "BodySlot": {"ref": "BodySlot"},
              "BodyDemo": {"ref": "bodyDemo"}, "craftEffect": {"ref": "craft"},
              "buySound": {"ref": "buySound"}, "deniedSound": {"ref": "deniedSound"},
              "equipSound": {"ref": "equipSound"}, "craftSound": {"ref": "craftSound"}}
    for kind, _ in PAGES:
        fields[kind + "Tab"] = {"ref": kind + "Tab"}
        fields[kind + "Btn"] = {"ref": kind + "Btn"}
        fields[kind + "ContentGrid"] = {"ref": kind + "Grid"}
    return obj("HubCanvas", stretch(),
               {"id": "hubCanvas", "type": "Canvas", "fields": {"referenceResolution": [W, H],
                                             "matchWidthOrHeight": 0.5}},
               {"id": "hubUI", "type": "HubUI", "fields": fields},
               tutor_hand("hubCanvas"),
               {"type": "TutorHub"},
               children=[
                   money(rect(700, 40, 340, 100)),
                   equipment("ColorSlot", 60, "COLOR", DROP, (96, 96)),
                   equipment("BodySlot", 800, "BODY", FIGURE_OUTLINE, (72, 120)),
                   obj("BodyDemo", rect(850, 590, 120, 160), image("#FFFFFF80", FIGURE),
                       oid="bodyDemo"),
                   *tabs,
                   *[page(kind, n) for kind, n in PAGES],
                   button("PlayBtn", rect(240, 1750, 600, 140), GREEN, "PLAY", WHITE,
                          [{"target": {"ref": "hubUI"}, "method": "PlayClick"}], size=80,
                          oid="play"),
                   # The highlight waits off-screen until a weapon is equipped.
                   obj("ChoosenWeaponEffect", rect(-600, -600, 320, 320), oid="equipped",
                       children=[
                           obj("Ring", stretch(), image(CYAN, RING)),
                           obj("Ribbon", inner(40, 250, 240, 56, 320, 320), image(CYAN, PILL),
                               children=[obj("Label", stretch(), text("EQUIPPED", 34, NAVY))]),
                       ]),
                   obj("Sounds", children=[
                       sound("TapSound", "ui/tap.wav", "tapSound"),
                       sound("BuySound", "ui/buy.wav", "buySound"),
                       sound("DeniedSound", "ui/denied.wav", "deniedSound"),
                       sound("EquipSound", "ui/equip.wav", "equipSound"),
                       sound("CraftSound", "ui/craft.wav", "craftSound")]),
                   pointing_hand(W / 2, H / 2),
               ])


def hub():
    path = os.path.join(CONTENT, "scenes/HUB.json")
    with open(path) as f:
        scene = json.load(f)
    objects = [o for o in scene["objects"]
               if o.get("name") not in ("Canvas", "HubCanvas", "CraftPuff", "Podium")]
    for o in objects:
        # The camera frames the fighter between the equipment slots, feet at 52 % of the
        # screen's height (a 1.8 m figure standing at the origin).
        if o.get("name") == "Main Camera":
            o["transform"] = {"position": [0, 3.5, -9], "rotation": [20, 0, 0]}
        if o.get("name") == "Arena Floor":
            o["transform"] = {"position": [0, -0.24, 0]}
    objects.insert(0, {"name": "Podium", "transform": {"position": [0, -0.12, 0]}, "components": [
        {"type": "ProceduralMesh", "fields": {"shape": "Box", "size": [1.3, 0.24, 1.3]}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["materials/skins/Cobalt.json"]}}]})
    # The hub's screen goes before the settings so the settings panel draws over it.
    at = next((i for i, o in enumerate(objects) if o.get("name") == "SettingsCanvas"),
              len(objects))
    objects.insert(at, hub_canvas())
    # The puff of sparks around the fighter when it is rebuilt with a new body or colour.
    objects.insert(at, {"name": "CraftPuff", "id": "craft",
                        "transform": {"position": [0, 1, 0]}, "components": [
        {"type": "ParticleSystem", "fields": {
            "playOnAwake": False, "loop": False, "duration": 0.4, "rateOverTime": 0,
            "burstCount": 60, "startLifetimeMin": 0.4, "startLifetimeMax": 0.8,
            "startSpeedMin": 1.5, "startSpeedMax": 3.5, "startSize": 0.12,
            "startColor": CYAN, "endColor": "#38D6FF00", "shapeAngle": 180,
            "material": "materials/CutSparks.json"}}]})
    scene["objects"] = objects
    write("scenes/HUB.json", scene)


if __name__ == "__main__":
    write("templates/LevelScreen.json", level_screen())
    write("templates/StageMarker.json", stage_marker())
    write("templates/ItemTile.json", item_tile())
    hub()
