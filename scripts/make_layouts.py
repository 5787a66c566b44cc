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
GATE_HALF = 8  # the gap in the north wall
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


def layout(style, root_name, ports, islands, rocks, ship_at, shark_loops, shark_spawns, waves, seed, hazards):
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
        wall("NorthWest", ((-HALF - t - GATE_HALF) / 2, HALF + t / 2), (HALF + t - GATE_HALF, 6, t)),
        wall("NorthEast", ((HALF + t + GATE_HALF) / 2, HALF + t / 2), (HALF + t - GATE_HALF, 6, t))]})
    # The gate closes the gap until the ship level opens it; its boom of buoys goes with it.
    boom = [{"template": "Art/Models/Buoy.json", "name": f"Buoy{i}", "position": r([x, 0, 0])}
            for i, x in enumerate(range(-GATE_HALF + 1, GATE_HALF, 2))]
    children.append({"name": "Gate", "layer": OBSTACLE, "position": [0, 0, HALF + t / 2],
                     "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2 * GATE_HALF, 6, t]}],
                     "children": [{"name": "Boom", "children": boom}]})
    children.append({"name": "GatePosts", "children": [
        rock("PostWest", (-GATE_HALF - 2.5, HALF + 1), 1.4, 11, rng), rock("PostEast", (GATE_HALF + 2.5, HALF + 1), 1.4, 12, rng)]})
    children.append({"name": "Passage", "position": [0, 0, HALF + 9],
                     "components": [{"type": "BoxCollider", "enabled": False, "isTrigger": True, "center": [0, 1, 0],
                                     "size": [2 * GATE_HALF, 6, 10]},
                                    {"type": "LocationTrigger", "numCurrentLevel": 0 if style == "even" else 1}]})
    children.append({"name": "RelocatePoint", "position": [0, 0, HALF + 20]})

    # Ports: each faces the middle of the sea from the seaward edge of its own island.
    port_objs, port_islands = [], []
    for i, (key, x, z, iseed, isize) in enumerate(ports):
        yaw = yaw_towards((x, z), (0, 0))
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


EVEN = layout(
    "even", "EvenLevel",
    ports=[("port.coral_cove", -62, -58, 3, (26, 3.2, 16)), ("port.gull_rock", 64, -48, 5, (22, 3.0, 16)),
           ("port.palm_quay", -70, 38, 7, (24, 3.6, 18)), ("port.lantern_point", 58, 62, 9, (26, 3.4, 16)),
           ("port.driftwood_bay", 4, 24, 13, (30, 4.0, 20))],
    islands=[(-20, -30, (18, 3.0, 14), 21, 30), (30, -10, (16, 2.6, 12), 22, -20), (-40, 75, (20, 3.2, 14), 23, 10),
             (80, 10, (14, 2.8, 18), 24, 0), (-85, -10, (12, 2.4, 16), 25, 0), (25, 80, (14, 2.6, 10), 26, 40)],
    rocks=[(-48, -88, 1.2, 1), (-43, -93, 0.8, 2), (40, -80, 1.0, 3), (-4, -70, 0.9, 4), (50, 20, 1.3, 5),
           (-50, 10, 1.1, 6), (-46, 14, 0.7, 7), (85, 85, 1.4, 8), (-88, 88, 1.2, 9), (12, 60, 0.9, 10)],
    ship_at=(-36, -80),
    shark_loops=[[(-30, -10), (-10, -5), (-15, 10), (-35, 5)], [(25, 30), (45, 35), (40, 50), (20, 45)]],
    shark_spawns=[(-25, 0), (35, 40), (0, 70)],
    waves=[(-95, -60, 90), (95, -20, -90), (-95, 55, 90), (95, 40, -90), (-30, 95, 180), (40, -95, 0),
           (-5, -50, 60), (20, 10, -90)],
    seed=2024,
    # The first level: two slow sharks, one on each loop and always back on it, and one wave at a time
    # now and then, so that a player who steers round the cones delivers without loss.
    hazards={"sharks": True, "sharks_per_loop": [1, 1], "spawns_per_loop": [[0], [1]], "shark": "Game/Hazards/Shark.json",
             "waves": True, "wave_count": 1, "wave_delay": 6})

ODD = layout(
    "odd", "OddLevel",
    ports=[("port.pebble_harbor", 0, -60, 31, (28, 3.0, 16)), ("port.saltmarsh_dock", -72, -12, 33, (22, 2.8, 18)),
           ("port.kelp_landing", 72, -22, 35, (22, 3.2, 16)), ("port.sunset_pier", -42, 66, 37, (26, 3.6, 16)),
           ("port.whale_bay", 48, 60, 39, (24, 3.4, 18))],
    islands=[(-35, -55, (14, 3.5, 12), 41, 15), (40, -60, (16, 3.8, 12), 42, -30), (0, 10, (22, 4.2, 16), 43, 10),
             (-80, 40, (12, 3.0, 14), 44, 0), (85, 25, (12, 3.2, 16), 45, 0)],
    rocks=[(-20, -30, 1.4, 51), (-16, -26, 0.9, 52), (22, -32, 1.2, 53), (26, -28, 0.8, 54), (-45, 20, 1.5, 55),
           (-40, 25, 1.0, 56), (45, 22, 1.3, 57), (50, 28, 0.9, 58), (-15, 45, 1.2, 59), (15, 48, 1.1, 60),
           (0, 70, 1.3, 61), (-60, -80, 1.4, 62), (65, -85, 1.2, 63), (-88, -50, 1.1, 64), (88, 75, 1.3, 65),
           (-70, 88, 1.0, 66), (30, 88, 1.2, 67), (-5, -85, 0.9, 68)],
    ship_at=(22, -84),
    shark_loops=[[(-50, -35), (-25, -40), (-20, -15), (-45, -10)], [(20, 30), (40, 40), (30, 55), (10, 45)],
                 [(60, 0), (75, 5), (70, 20), (55, 15)]],
    shark_spawns=[(-30, -20), (25, 40), (65, 10), (-60, 55)],
    waves=[(-95, -70, 90), (95, -50, -90), (-95, 20, 90), (95, 60, -90), (-50, 95, 180), (60, -95, 0),
           (-25, -10, 100), (30, -10, 80)],
    seed=2025,
    # Rougher water: four quicker sharks on three loops, coming back anywhere, and a wave every second
    # and a half (a wave lives 1.7 s, so two may roll at once).
    hazards={"sharks": True, "sharks_per_loop": [1, 2, 1], "shark": "Game/Hazards/SharkQuick.json",
             "waves": True, "wave_count": 2, "wave_delay": 1.5})

if __name__ == "__main__":
    write("LevelEven.json", EVEN)
    write("LevelOdd.json", ODD)
