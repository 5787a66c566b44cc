#!/usr/bin/env python3
"""Writes the two level layout templates, content/Game/LevelEven.json and content/Game/LevelOdd.json.

A layout is a 200 x 200 sea with its ports (each on its own island), more islands and rocks that
block the ship and the sharks' sight, walls round the edge with a gap in the north closed by a gate,
the passage trigger beyond it, the shark cell's patrol loops and spawn points, and the points where
waves rise. Positions repeat a lot and ports turn to face the open water, so the files are made here
rather than by hand: edit this script and run it again (python3 scripts/make_layouts.py); the
balance of each layout lives in its LevelData file beside it and is edited by hand.

Even levels: a sunny archipelago of sandy islands with palms. Odd levels: rocky straits, grey
shores with trees and bushes, and many more rocks.
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Game")
OBSTACLE = 9  # the obstacle layer (Settings/Physics.json)
SHIP = 8      # the ship's layer: what the sharks' cones look for
HALF = 100    # the sea runs from -100 to 100 on x and z
GATE_HALF = 8  # half the gap in the north wall
GENERATED = "by scripts/make_layouts.py; edit the script, not this file"


def r(v):
    return [round(x, 3) for x in v]


def yaw_towards(frm, to):
    return math.degrees(math.atan2(to[0] - frm[0], to[1] - frm[1]))


def local_to_world(origin, yaw, local):
    a = math.radians(yaw)
    x, y, z = local
    return [origin[0] + x * math.cos(a) + z * math.sin(a), y, origin[1] - x * math.sin(a) + z * math.cos(a)]


def island(name, pos, size, seed, yaw, style, rng):
    """An island with a capsule footprint that the sea's navigation mesh and the sharks' sight avoid."""
    sx, sy, sz = size
    materials = ["Art/Materials/Sand.json", "Art/Materials/Grass.json"] if style == "even" else \
        ["Art/Materials/Rock.json", "Art/Materials/Grass.json"]
    long_x = sx >= sz
    radius = 0.45 * min(sx, sz)
    height = 0.9 * max(sx, sz)
    obj = {"template": "Art/Models/Island.json", "name": name, "layer": OBSTACLE,
           "position": r([pos[0], 0, pos[1]]), "euler": [0, round(yaw, 1), 0],
           "components": [
               {"type": "ProceduralMesh", "size": r(size), "seed": seed},
               {"type": "MeshRenderer", "materials": materials},
               # The patterns recolour islands by their slot: rocky shores have a slot of their own.
               {"type": "MatEditor::MaterialSetter", "index": 5 if style == "even" else 12,
                "lable": "Art/Island::MeshRenderer" if style == "even" else "Game/RockyIsland::MeshRenderer"},
               {"type": "CapsuleCollider", "radius": round(radius, 2), "height": round(max(height, 2 * radius + 0.1), 2),
                "direction": 0 if long_x else 2},
               {"type": "NavObstacle"}],
           "children": []}
    # Vegetation on the upper slopes, inside the grass ring.
    count = max(2, int(sx * sz / 90))
    for i in range(count):
        a = rng.uniform(0, 2 * math.pi)
        f = rng.uniform(0.05, 0.42)
        lx, lz = math.sin(a) * f * sx * 0.5, math.cos(a) * f * sz * 0.5
        height_here = sy * (0.95 - f * 1.2)
        if style == "even":
            model = "Art/Models/PalmTree.json" if i % 3 != 2 else "Art/Models/Bush.json"
        else:
            model = "Art/Models/Tree.json" if i % 2 == 0 else "Art/Models/Bush.json"
        obj["children"].append({"template": model, "name": f"Plant{i}", "position": r([lx, max(height_here, 0.6), lz]),
                                "euler": [0, rng.randint(0, 359), 0]})
    return obj


def rock(name, pos, scale, seed, rng):
    return {"template": "Art/Models/Rock.json", "name": name, "layer": OBSTACLE,
            "position": r([pos[0], 0, pos[1]]), "euler": [0, rng.randint(0, 359), 0], "scale": r([scale, scale, scale]),
            "components": [{"type": "ProceduralMesh", "seed": seed},
                           {"type": "SphereCollider", "center": [0, 0.4, 0], "radius": 1.8},
                           {"type": "NavObstacle"}]}


def wall(name, center, size):
    return {"name": name, "layer": OBSTACLE, "position": r([center[0], 0, center[1]]),
            "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": r(size)}, {"type": "NavObstacle"}]}


def reef(horizontal, at, start, end, seed, thickness=9.0, height=3.0):
    """A chain of long islands along z = `at` (horizontal) or x = `at` from `start` to `end`: a barrier the
    ship sails round. Each island's capsule is 0.9 of its length, so neighbours overlap with no gap."""
    length, step = 34.0, 26.0
    count = max(1, math.ceil((end - start - length) / step) + 1)
    spacing = (end - start - length) / max(1, count - 1)
    out = []
    for i in range(count):
        c = start + length / 2 + i * spacing
        size = (length, height + 0.3 * (i % 3), thickness) if horizontal else (thickness, height + 0.3 * (i % 3), length)
        out.append(((c, at) if horizontal else (at, c)) + (size, seed + i, 0))
    return out


def layout(style, root_name, ports, islands, rocks, ship_at, shark_loops, shark_spawns, waves, seed, hazards, gate_x=0):
    rng = random.Random(seed)
    ref = f"#{root_name}"
    children = []
    # The ship first: its hold must know its capacity before the ports build their stacks.
    children.append({"template": "Game/Ship.json", "name": "Ship", "layer": SHIP, "position": r([ship_at[0], 0.5, ship_at[1]]),
                     "euler": [0, 0, 0],
                     "children": [
                         {"name": "CompassArrow", "position": [0, 0.3, 0],
                          "components": [{"type": "Compass", "_arrow": f"{ref}/Ship/CompassArrow"}],
                          "children": [
                              {"name": "Left", "position": [-0.62, 0, 5.6], "euler": [0, 50, 0], "scale": [0.45, 0.15, 1.9],
                               "components": [{"type": "ProceduralMesh", "shape": "Box", "size": [1, 1, 1]},
                                              {"type": "MeshRenderer", "materials": ["Art/Materials/Coin.json"]}]},
                              {"name": "Right", "position": [0.62, 0, 5.6], "euler": [0, -50, 0], "scale": [0.45, 0.15, 1.9],
                               "components": [{"type": "ProceduralMesh", "shape": "Box", "size": [1, 1, 1]},
                                              {"type": "MeshRenderer", "materials": ["Art/Materials/Coin.json"]}]},
                              {"name": "Stem", "position": [0, 0, 4.7], "scale": [0.4, 0.15, 2.6],
                               "components": [{"type": "ProceduralMesh", "shape": "Box", "size": [1, 1, 1]},
                                              {"type": "MeshRenderer", "materials": ["Art/Materials/Coin.json"]}]}]}]})
    sea_material = "Art/Materials/Sea.json"
    children.append({"name": "Sea", "position": [0, 0, 0],
                     "components": [{"type": "ProceduralMesh", "shape": "Plane", "size": [300, 0, 300], "segments": 48},
                                    {"type": "MeshRenderer", "materials": [sea_material]},
                                    {"type": "NavSurface", "size": [2 * HALF, 2 * HALF],
                                     "agentRadius": 1.4, "agentHeight": 2, "cellSize": 0.8, "tileSize": 128}]})
    # The sea's look beside it: its shore map, its sound and its pattern.
    children.append({"name": "SeaLook",
                     "components": [{"type": "WaterSurface", "resolution": 512, "shoreRange": 12, "size": [300, 300]},
                                    {"type": "AmbientSound", "sound": "Sea", "volume": 0.45},
                                    {"type": "MatEditor::MaterialSetter", "index": 4, "lable": "Art/Sea::MeshRenderer",
                                     "allRenderers": [f"{ref}/Sea:MeshRenderer"]}]})
    t = 2  # wall thickness
    children.append({"name": "Bounds", "children": [
        wall("South", (0, -HALF - t / 2), (2 * HALF + 2 * t, 6, t)),
        wall("West", (-HALF - t / 2, 0), (t, 6, 2 * HALF)),
        wall("East", (HALF + t / 2, 0), (t, 6, 2 * HALF)),
        wall("NorthWest", ((-HALF - t + gate_x - GATE_HALF) / 2, HALF + t / 2), (HALF + t + gate_x - GATE_HALF, 6, t)),
        wall("NorthEast", ((HALF + t + gate_x + GATE_HALF) / 2, HALF + t / 2), (HALF + t - gate_x - GATE_HALF, 6, t))]})
    # The gate closes the gap until the ship level opens it; its boom of buoys goes with it.
    boom = [{"template": "Art/Models/Buoy.json", "name": f"Buoy{i}", "position": r([x, 0, 0])}
            for i, x in enumerate(range(-GATE_HALF + 1, GATE_HALF, 2))]
    children.append({"name": "Gate", "layer": OBSTACLE, "position": [gate_x, 0, HALF + t / 2],
                     "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2 * GATE_HALF, 6, t]}],
                     "children": [{"name": "Boom", "children": boom}]})
    children.append({"name": "GatePosts", "children": [
        rock("PostWest", (gate_x - GATE_HALF - 2.5, HALF + 1), 1.4, 11, rng),
        rock("PostEast", (gate_x + GATE_HALF + 2.5, HALF + 1), 1.4, 12, rng)]})
    children.append({"name": "Passage", "position": [gate_x, 0, HALF + 9],
                     "components": [{"type": "BoxCollider", "enabled": False, "isTrigger": True, "center": [0, 1, 0],
                                     "size": [2 * GATE_HALF, 6, 10]},
                                    {"type": "LocationTrigger", "numCurrentLevel": 0 if style == "even" else 1}]})
    children.append({"name": "RelocatePoint", "position": [gate_x, 0, HALF + 20]})

    # Ports: each faces the open water of its strait (the point given) from the seaward edge of its own island.
    port_objs, port_islands = [], []
    for i, (key, x, z, iseed, isize, face) in enumerate(ports):
        yaw = yaw_towards((x, z), face)
        port_objs.append({"template": "Game/Port.json", "name": f"Port{i}", "position": r([x, 0, z]), "euler": [0, round(yaw, 1), 0],
                          "components": [{"type": "Port", "nameKey": key}]})
        behind = local_to_world((x, z), yaw, (0, 0, -2.4 - isize[2] * 0.45))
        port_islands.append(island(f"PortIsland{i}", (behind[0], behind[2]), isize, iseed, yaw, style, rng))
    children.append({"name": "Ports", "children": port_objs})
    children.append({"name": "Islands", "children": port_islands + [
        island(f"Island{i}", (x, z), size, s, yaw, style, rng) for i, (x, z, size, s, yaw) in enumerate(islands)]})
    children.append({"name": "Rocks", "children": [rock(f"Rock{i}", (x, z), sc, s, rng) for i, (x, z, sc, s) in enumerate(rocks)]})

    # Where the hazards live: the shark cell's patrol loops and spawn points, the waves' start points.
    loops = [{"name": f"Loop{li}", "children": [{"name": f"Waypoint{pi}", "position": r([px, 0, pz])} for pi, (px, pz) in enumerate(loop)]}
             for li, loop in enumerate(shark_loops)]
    spawns = {"name": "SpawnPoints", "children": [{"name": f"Spawn{si}", "position": r([sx, 0, sz])} for si, (sx, sz) in enumerate(shark_spawns)]}
    # One spawner per loop. Given its own spawn points, a loop's sharks always come back beside it (a
    # sea that can be learnt); else each deals all of them from its own, so that no two sharks start
    # on top of each other, and a shark that has bitten comes back anywhere.
    cell = f"{ref}/SharkCell"
    spawners = []
    for li, loop in enumerate(shark_loops):
        own = hazards.get("spawns_per_loop")
        order = own[li] if own else [(li + k) % len(shark_spawns) for k in range(len(shark_spawns))]
        spawners.append({"type": "SharkSpawner", "targetSharkCount": hazards["sharks_per_loop"][li],
                         "spawnPoints": [f"{cell}/SpawnPoints/Spawn{k}" for k in order],
                         "sharkTemplate": hazards["shark"],
                         "sharkWaypoints": [f"{cell}/Loop{li}/Waypoint{pi}" for pi in range(len(loop))]})
    children.append({"name": "SharkCell", "components": spawners, "children": loops + [spawns]})
    children.append({"name": "WaveSpawnPoints", "children": [
        {"name": f"WavePoint{wi}", "position": r([wx, 0, wz]), "euler": [0, round(wyaw, 1), 0]} for wi, (wx, wz, wyaw) in enumerate(waves)]})

    controller = {"type": "LevelController", "levelToRelocate": 3, "ship": f"{ref}/Ship",
                  "relocatePoint": f"{ref}/RelocatePoint", "wavesSpawnerParent": f"{ref}/WaveSpawnPoints",
                  "gate": f"{ref}/Gate:BoxCollider", "gateVisual": f"{ref}/Gate/Boom",
                  "triggerRelocation": f"{ref}/Passage:BoxCollider",
                  "levelDataSO": f"Game/LevelData{'Even' if style == 'even' else 'Odd'}.json",
                  "_orderController": f"{ref}:OrderController", "_upgradeController": f"{ref}:UpgradeController"}
    links = {"type": "LevelLinks", "playerMoveController": f"{ref}/Ship:PlayerMoveController", "player": f"{ref}/Ship",
             "cargoContainer": f"{ref}/Ship:CargoContainer"}
    orders = {"type": "OrderController", "_compass": f"{ref}/Ship/CompassArrow:Compass",
              "_playerMoveController": f"{ref}/Ship:PlayerMoveController", "_cargoContainer": f"{ref}/Ship:CargoContainer",
              "_player": f"{ref}/Ship", "levelController": f"{ref}:LevelController"}
    cataclysm = {"type": "CataclysmSettings", "sharksCellIsOpen": hazards["sharks"], "waveCataclysmIsStart": hazards["waves"],
                 "sharksCell": f"{ref}/SharkCell", "waveTargetCount": hazards["wave_count"], "waveSpawnDelay": hazards["wave_delay"]}
    shop = {"type": "UpgradeController", "_cargoContainer": f"{ref}/Ship:CargoContainer", "_fuel": f"{ref}/Ship:Fuel",
            "_shipModelController": f"{ref}/Ship/Models:ShipModelController", "levelController": f"{ref}:LevelController"}
    return {"objects": [{"name": root_name, "components": [controller, links, orders, cataclysm, shop], "children": children}]}


def write(name, data):
    path = os.path.join(ROOT, name)
    with open(path, "w") as f:
        f.write("{\"_generated\": \"%s\",\n\"objects\": [\n" % GENERATED)
        root = data["objects"][0]
        head = {k: v for k, v in root.items() if k != "children"}
        f.write(json.dumps(head)[:-1] + ",\n \"children\": [\n")
        f.write(",\n".join("  " + json.dumps(c) for c in root["children"]))
        f.write("]}\n]}\n")


# Both layouts are four straits between three reefs, each reef open at one end, the ends alternating,
# so the way from the start to the passage winds through every strait (about 750 units, four tanks of
# the first ship): a level after the last ship, when the passage is open from the start, is still a
# voyage with stops to refuel. A port in every strait (two in the first) keeps each hop within one tank; orders between
# far straits take two or three hops, so the tank's size matters. A shark patrols round each reef's
# opening, where every way between straits passes: a player who sails straight on meets it, one who
# watches its cones waits and slips by. Waves rise beside the straits' fairways and the openings (never
# on them: a wave that rises under a ship is not a wave anyone could have seen coming) and roll across.

EVEN = layout(
    "even", "EvenLevel",
    ports=[("port.coral_cove", -10, -86, 3, (26, 3.2, 16), (-10, -60)), ("port.gull_rock", 60, -86, 5, (22, 3.0, 16), (60, -60)),
           ("port.palm_quay", 20, -38, 7, (24, 3.6, 16), (20, -20)), ("port.lantern_point", -30, 38, 9, (26, 3.4, 16), (-30, 20)),
           ("port.driftwood_bay", 40, 88, 13, (26, 3.4, 14), (40, 70))],
    # The reefs along z = -50 (open in the east), 0 (open in the west) and 50 (open in the east), and an islet.
    islands=reef(True, -50, -104, 80, 101) + reef(True, 0, -80, 104, 111) + reef(True, 50, -104, 80, 121) +
            [(-60, 75, (14, 2.6, 10), 26, 40)],
    rocks=[(-20, -72, 0.9, 1), (45, -22, 1.0, 3), (-52, 22, 1.1, 6), (-30, 80, 0.9, 10), (85, 85, 1.2, 8), (-65, 92, 1.0, 9)],
    ship_at=(-88, -84),
    # Round the reefs' openings, a few units off the reef's end where the way turns; two smaller loops
    # on the middle straits' fairways.
    shark_loops=[[(85, -62), (97, -62), (97, -38), (85, -38)], [(-85, -12), (-97, -12), (-97, 12), (-85, 12)],
                 [(85, 38), (97, 38), (97, 62), (85, 62)], [(45, -43), (59, -43), (59, -35), (45, -35)],
                 [(8, 22), (22, 22), (22, 30), (8, 30)]],
    shark_spawns=[(92, -50), (-92, 0), (92, 50), (52, -39), (15, 26)],
    waves=[(-60, -20, 0), (94, -50, -90), (-94, 0, 90), (94, 50, -90), (-40, -40, 0), (-10, 8, 0),
           (30, -58, 180), (-20, 92, 180)],
    seed=2024,
    # The first level: slow sharks, one at each opening and one in each of the middle straits' fairways,
    # always back beside their loops, and a wave every two seconds, two at a time at most.
    hazards={"sharks": True, "sharks_per_loop": [1, 1, 1, 1, 1], "spawns_per_loop": [[0], [1], [2], [3], [4]],
             "shark": "Game/Hazards/Shark.json", "waves": True, "wave_count": 2, "wave_delay": 2},
    gate_x=-85)

ODD = layout(
    "odd", "OddLevel",
    ports=[("port.pebble_harbor", -86, -5, 31, (28, 3.0, 16), (-60, -5)), ("port.saltmarsh_dock", -38, -20, 33, (22, 2.8, 16), (-20, -20)),
           ("port.kelp_landing", 12, 50, 35, (22, 3.2, 16), (30, 50)), ("port.sunset_pier", 38, -30, 37, (26, 3.6, 16), (20, -30)),
           ("port.whale_bay", 88, -10, 39, (24, 3.4, 16), (60, -10))],
    # The reefs along x = -50 (open in the south), 0 (open in the north) and 50 (open in the south), and islets.
    islands=reef(False, -50, -80, 104, 141, height=3.6) + reef(False, 0, -104, 80, 151, height=3.8) +
            reef(False, 50, -80, 104, 161, height=3.6) + [(-75, 45, (12, 3.0, 10), 44, 0), (75, 60, (12, 3.2, 12), 45, 0)],
    rocks=[(-92, -50, 1.4, 51), (-88, -46, 0.9, 52), (-42, 30, 1.2, 53), (-40, 35, 0.8, 54), (30, 62, 1.5, 55),
           (34, 66, 1.0, 56), (88, 80, 1.3, 57), (92, 74, 0.9, 58), (-88, 88, 1.3, 65), (30, 88, 1.2, 67)],
    ship_at=(-82, 90),
    shark_loops=[[(-62, -85), (-38, -85), (-38, -97), (-62, -97)], [(-12, 85), (12, 85), (12, 97), (-12, 97)],
                 [(38, -85), (62, -85), (62, -97), (38, -97)], [(62, -50), (80, -50), (80, -34), (62, -34)]],
    shark_spawns=[(-50, -92), (0, 92), (50, -92), (71, -42)],
    waves=[(-94, 40, 90), (-50, -96, 0), (0, 96, 180), (-30, 20, 90), (44, 20, -90), (50, -96, 0),
           (20, -45, 90), (94, 50, -90)],
    seed=2025,
    # Rougher water: quicker sharks, one at each opening and one in the last strait, and a wave every
    # second and a half, two at a time at most.
    hazards={"sharks": True, "sharks_per_loop": [1, 1, 1, 1], "spawns_per_loop": [[0], [1], [2], [3]],
             "shark": "Game/Hazards/SharkQuick.json", "waves": True, "wave_count": 2, "wave_delay": 1.5},
    gate_x=85)

if __name__ == "__main__":
    write("LevelEven.json", EVEN)
    write("LevelOdd.json", ODD)
