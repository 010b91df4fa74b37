#!/usr/bin/env python3
"""Writes the sample game data of Brackwater: the local tables and the
explanation texts under assets/data/, the share data in server/seed/, and the
design texts the dialog table needs.

The output is committed; the build never runs this script. Run it from any
folder after changing the design below:

    python3 tools/gen_sample_data.py

The output is deterministic (no random draws, stable key order), so a re-run
without changes leaves every file as it is.
"""

import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets", "data")
SEED = os.path.join(ROOT, "server", "seed")
TOOLS = os.path.join(ROOT, "tools")
LANG = "taiwan"


# ---------------------------------------------------------------- helpers

def big(value):
    """A quantity as the (mantissa, unit) pair of a Number: unit 0 below ten
    million, else at least 10,000 in the mantissa."""
    value = float(value)
    unit = 0
    while abs(value) >= 10_000_000:
        value /= 1000.0
        unit += 1
    return int(value), unit


def shared_bounds(low, high):
    """Two drop bounds in the one unit they share: the unit of the lower bound,
    with the higher mantissa held to 9,999,999 so that both stay canonical."""
    low_mantissa, unit = big(low)
    high_mantissa = min(int(high / 1000.0 ** unit), 9_999_999)
    return low_mantissa, max(low_mantissa, high_mantissa), unit


def put_big(record, key, value):
    mantissa, unit = big(value)
    record[key + ":n"] = mantissa
    record[key + ":u"] = unit


def dump_line(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def write_json(path, members):
    """One JSON object; each array element on a line of its own."""
    parts = []
    for key, value in members:
        if isinstance(value, list) and value and isinstance(value[0], dict):
            rows = ",\n".join("    " + dump_line(v) for v in value)
            parts.append("  %s: [\n%s\n  ]" % (json.dumps(key), rows))
        else:
            parts.append("  %s: %s" % (json.dumps(key), dump_line(value)))
    text = "{\n" + ",\n".join(parts) + "\n}\n"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_texts(path, texts):
    """A flat object of texts, one member a line."""
    lines = ",\n".join("  %s: %s" % (json.dumps(k), json.dumps(v, ensure_ascii=False))
                       for k, v in texts)
    with open(path, "w", encoding="utf-8") as f:
        f.write("{\n" + lines + "\n}\n")


def slug(name):
    return "".join(ch for ch in name.title() if ch.isalnum())


# ---------------------------------------------------------------- design

# Hero classes and attack types, as the dialog table names them.
CLASS_NAMES = ["Vanguard", "Marksman", "Mystic", "Tinker"]
ATTACK_TYPE_NAMES = ["Strike", "Arcane"]
WEAK_POINT_NAMES = ["None", "Weak to Strike", "Weak to Arcane"]

# Heroes 1 to 20 are people of the delta (type 0); 21 to 24 are tamed marsh
# creatures (type 1, monster heroes).
HEROES = [
    # name, class, attack type, starting grade, story
    ("Tull Ashwarden", 0, 0, 1, "A ferry guard who never lost a passenger to the fog."),
    ("Mira Saltreed", 1, 1, 1, "She reads the wind off the reed tops and never misses."),
    ("Oskar Peatmoss", 3, 0, 1, "Builds traps from driftwood, rope and stubbornness."),
    ("Wren Halloway", 2, 1, 1, "A lamp-keeper who learned to throw the lamplight."),
    ("Bram Ironsluice", 0, 0, 1, "Once held a flood gate shut for a whole night."),
    ("Ysolde Fenwright", 2, 1, 2, "Charts the tides by the stars and the stars by the tides."),
    ("Corwin Gullmarsh", 1, 0, 1, "A slinger who grew up chasing gulls off the nets."),
    ("Hesper Gale", 2, 1, 2, "Speaks to storms politely, and they mostly listen."),
    ("Dunstan Rook", 0, 0, 2, "A retired bargeman with a very large oar."),
    ("Ilka Thornwade", 1, 1, 2, "Her crossbow bolts are fletched with heron feathers."),
    ("Pell Coggins", 3, 0, 2, "Tinkers with clockwork crabs that pinch on command."),
    ("Sabine Marrow", 2, 1, 2, "Brews tonics from bog myrtle and sheer nerve."),
    ("Gideon Brack", 0, 0, 3, "The delta's oldest shield, dented in every storm."),
    ("Nell Quillfeather", 1, 1, 3, "Writes the ballads and then shoots the villains in them."),
    ("Roderick Vane", 3, 0, 3, "His weather vanes spin into blades when needed."),
    ("Liesel Underbough", 2, 1, 3, "Grows lanterns from seeds; nobody knows how."),
    ("Ansel Grimtide", 0, 0, 3, "Walks the sea wall at night, listening for trouble."),
    ("Thessaly Moorlight", 2, 1, 3, "Carries a moon in a jar and lets it out in emergencies."),
    ("Fenwick Rusk", 3, 0, 3, "A bell-founder whose bells ring monsters flat."),
    ("Aurelie Dawnwater", 1, 1, 3, "The first light on the delta, and the fastest bow."),
    ("Grub the Bogling", 0, 0, 1, "A bogling who decided he liked people better."),
    ("Snip", 3, 0, 2, "A silt crab with ambitions far larger than its claws."),
    ("Flicker", 2, 1, 2, "A lanternfly that follows whoever tells the best stories."),
    ("Old Moss", 0, 0, 3, "A peat golem that wandered into town and stayed."),
]
MONSTER_HERO_FIRST = 21

# Mastery kinds given to the four masteries after the first (kind 0, flat
# damage). Cycled across heroes so every kind appears.
MASTERY_KINDS = [1, 9, 5, 6, 7, 2, 3, 4, 8, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24,
                 25, 16, 17]
MASTERY_KIND_NAMES = {
    0: "Drill", 1: "Sharpened Focus", 2: "Rallying Cry", 3: "Night Watch", 4: "Flow",
    5: "Keen Eye", 6: "Heavy Hand", 7: "Quick Fingers", 8: "Shared Strength",
    9: "Coin Sense", 10: "Wanderer's Lure", 11: "Bounty Hunter", 12: "Idle Profit",
    13: "Lucky Find", 14: "Golden Rhythm", 15: "Skill Study", 16: "Raid Drill",
    17: "Raid Resolve", 18: "Strike Training", 19: "Arcane Training", 20: "Weak Spot",
    21: "Thief Catcher", 22: "Stone Finder", 23: "Exploit", 24: "Growth Spurt",
    25: "Crescendo",
}
# What each mastery kind does, with its value text (UIHelper::StringMasteryData:
# tenths for kinds 5, 6, 8, 10, 13, 16, 17, hundredths for 4 and 14, the big
# number otherwise); "##101##" and "##102##" are the special multipliers.
MASTERY_KIND_TEXTS = {
    0: "Damage +%s", 1: "This hero's damage +%s%%", 2: "Every hero's damage +%s%%",
    3: "Damage while away +%s%%", 4: "Combo damage +%s%%", 5: "Critical chance +%s%%",
    6: "Critical damage +%s", 7: "Tap damage +%s%%", 8: "Party damage added to taps +%s%%",
    9: "Gold found +%s%%", 10: "Any-stage monsters +%s%%", 11: "Boss gold +%s%%",
    12: "Gold while away +%s%%", 13: "Lucky coins +%s%%", 14: "Combo gold +%s%%",
    15: "Skill power +%s%%", 16: "Raid damage +%s%% (x##101## special)",
    17: "Raid tap damage +%s%% (x##102## special)", 18: "Strike damage +%s%%",
    19: "Arcane damage +%s%%", 20: "Weak-point damage +%s", 21: "Thief gems +%s%%",
    22: "Thief stones +%s%%", 23: "Weak point against all +%s%%", 24: "Growth +%s%%",
    25: "Combo over 25 +%s%%",
}
# Value per level of each kind (percent kinds small, flat damage by hero).
MASTERY_KIND_DATA = {
    1: 5, 2: 2, 3: 4, 4: 2, 5: 1, 6: 5, 7: 3, 8: 1, 9: 3, 10: 1, 11: 5, 12: 4, 13: 1,
    14: 2, 15: 2, 16: 1, 17: 1, 18: 4, 19: 4, 20: 2, 21: 3, 22: 3, 23: 2, 24: 1, 25: 2,
}
MASTERY_LEARNING_LV = [0, 10, 25, 50, 100]

# Active skills of the heroes 1 to 20 (by hero index) and the fairy gifts 101
# to 105: (name, kind, cool time, data1, data2, value form, second form, text).
SKILLS = {
    1: ("Tidebreaker", 0, 180, 30.0, 1.0, "%.0f", "",
        "Smashes the monster for ##1## times your tap damage."),
    2: ("Quickdraw", 1, 300, 0.15, 30.0, "%.2f", "%.0f",
        "Taps by itself every ##1## seconds for ##2## seconds."),
    3: ("Snare Line", 2, 240, 100.0, 30.0, "%.0f%%", "%.0f",
        "Raises this hero's damage by ##1## for ##2## seconds."),
    4: ("Lamplight Glare", 3, 240, 10.0, 30.0, "%.0f%%", "%.0f",
        "Raises the critical chance by ##1## for ##2## seconds."),
    5: ("Flood Gate", 4, 300, 5.0, 30.0, "x%.1f", "%.0f",
        "Raises the critical damage by ##1## for ##2## seconds."),
    6: ("Star Chart", 5, 300, 50.0, 60.0, "%.0f%%", "%.0f",
        "Raises the gold found by ##1## for ##2## seconds."),
    7: ("Gull Scare", 6, 360, 20.0, 30.0, "%.0f%%", "%.0f",
        "Each tap drops a coin worth ##1## of the stage's gold for ##2## seconds."),
    8: ("Storm Call", 7, 300, 150.0, 30.0, "%.0f%%", "%.0f",
        "Raises tap damage by ##1## for ##2## seconds."),
    9: ("Great Oar", 9, 420, 50.0, 30.0, "%.0f%%", "%.0f",
        "Raises the damage of every hero by ##1## for ##2## seconds."),
    10: ("Heron Volley", 10, 360, 80.0, 30.0, "%.0f%%", "%.0f",
         "Raises the damage of Strike heroes by ##1## for ##2## seconds."),
    11: ("Clockwork Pinch", 11, 360, 80.0, 30.0, "%.0f%%", "%.0f",
         "Raises the damage of Arcane heroes by ##1## for ##2## seconds."),
    12: ("Bog Tonic", 12, 420, 5.0, 40.0, "%.0f%%", "%.0f",
         "Each kill raises this hero's damage by ##1## for ##2## seconds."),
    13: ("Dented Shield", 13, 480, 5.0, 1.0, "%.0f%%", "",
         "Takes ##1## of the monster's hit points at once."),
    14: ("Ballad of Turning", 17, 300, 120.0, 30.0, "%.0f%%", "%.0f",
         "Switches this hero's attack type and raises its damage by ##1## for ##2## seconds."),
    15: ("Vane Blades", 19, 300, 50.0, 30.0, "%.0f%%", "%.0f",
         "Raises weak-point damage by ##1## for ##2## seconds."),
    16: ("Seed Lantern", 20, 600, 10.0, 1.0, "%.0f%%", "",
         "A ##1## chance to defeat the monster outright."),
    17: ("Sea Wall Vigil", 8, 300, 2.0, 60.0, "x%.1f", "%.0f",
         "The next hero skill within ##2## seconds is ##1## as strong."),
    18: ("Moon in a Jar", 14, 300, 2.0, 60.0, "x%.1f", "%.0f",
         "The next hero skill within ##2## seconds lasts ##1## as long."),
    19: ("Bell Toll", 15, 360, 2.0, 20.0, "%.0f", "%.0f",
         "Each tap hits ##1## extra times for ##2## seconds."),
    20: ("First Light", 9, 600, 100.0, 30.0, "%.0f%%", "%.0f",
         "Raises the damage of every hero by ##1## for ##2## seconds."),
    101: ("Fairy Flutter", 1, 0, 0.1, 20.0, "%.2f", "%.0f",
          "The fairy taps every ##1## seconds for ##2## seconds."),
    102: ("Fairy Fortune", 5, 0, 100.0, 30.0, "%.0f%%", "%.0f",
          "The fairy raises the gold found by ##1## for ##2## seconds."),
    103: ("Fairy Fury", 7, 0, 200.0, 30.0, "%.0f%%", "%.0f",
          "The fairy raises tap damage by ##1## for ##2## seconds."),
    104: ("Fairy Chorus", 9, 0, 100.0, 30.0, "%.0f%%", "%.0f",
          "The fairy raises the damage of every hero by ##1## for ##2## seconds."),
    105: ("Fairy Focus", 3, 0, 15.0, 30.0, "%.0f%%", "%.0f",
          "The fairy raises the critical chance by ##1## for ##2## seconds."),
}

# Weapon passives 1 to 10 and special passives 11 to 20:
# (name, kind, data1, data2, upgrade data, value form, text).
PASSIVES = {
    1: ("Gilded Edge", 0, 10.0, 0.0, 2.0, "%.0f%%", "Raises the gold found by ##1##."),
    2: ("Sharp Sight", 5, 2.0, 0.0, 0.5, "%.1f%%", "Raises the critical chance by ##1##."),
    3: ("Heavy Blow", 6, 0.5, 0.0, 0.1, "x%.1f", "Raises the critical damage by ##1##."),
    4: ("Banner of the Delta", 13, 5.0, 0.0, 1.0, "%.0f%%",
        "Raises the damage of every hero by ##1##."),
    5: ("Light Touch", 11, 10.0, 0.0, 2.0, "%.0f%%", "Raises tap damage by ##1##."),
    6: ("Wanderer's Bait", 1, 1.0, 0.0, 0.2, "%.1f%%",
        "Raises the chance of a wandering monster by ##1##."),
    7: ("Bounty Mark", 2, 20.0, 0.0, 4.0, "%.0f%%", "Raises boss gold by ##1##."),
    8: ("Lucky Charm", 7, 1.0, 0.0, 0.2, "%.1f%%", "Raises the lucky coin chance by ##1##."),
    9: ("Strike Drill", 14, 10.0, 0.0, 2.0, "%.0f%%", "Raises the damage of Strike heroes by ##1##."),
    10: ("Arcane Drill", 15, 10.0, 0.0, 2.0, "%.0f%%",
         "Raises the damage of Arcane heroes by ##1##."),
    11: ("Kindred Edge", 10, 50.0, 0.0, 0.0, "%.0f%%", "Raises its holder's damage by ##1##."),
    12: ("Shared Current", 12, 2.0, 0.0, 0.0, "%.0f%%",
         "Adds ##1## of the party's damage to each tap."),
    13: ("Steady Flow", 8, 0.5, 0.0, 0.0, "%.1f%%", "Each combo hit raises damage by ##1##."),
    14: ("Golden Flow", 9, 0.5, 0.0, 0.0, "%.1f%%", "Each combo hit raises gold by ##1##."),
    15: ("Night Shift", 3, 30.0, 0.0, 0.0, "%.0f%%", "Raises the damage while away by ##1##."),
    16: ("Quiet Ledger", 4, 30.0, 0.0, 0.0, "%.0f%%", "Raises the gold while away by ##1##."),
    17: ("Seam Finder", 17, 20.0, 0.0, 0.0, "%.0f%%", "Raises weak-point damage by ##1##."),
    18: ("Thief's Bane", 18, 20.0, 0.0, 0.0, "%.0f%%", "Raises goblin gem chances by ##1##."),
    19: ("Stone Sense", 19, 20.0, 0.0, 0.0, "%.0f%%", "Raises goblin stone chances by ##1##."),
    20: ("Deep Study", 16, 50.0, 1.0, 0.0, "%.0f%%",
         "Raises the value of the holder's second mastery by ##1##."),
}

# Weapons: (name, special hero, grade, story).
WEAPONS = [
    ("Ferryman's Pike", 1, 1, "Long enough to push a boat, sharp enough to stop a bogling."),
    ("Reedwhistle Bow", 2, 1, "Sings a low note when the arrow is true."),
    ("Tinker's Mallet", 3, 1, "Fixes anything, including monsters."),
    ("Lamplighter's Rod", 4, 2, "Its flame never goes out, even under water."),
    ("Sluicegate Hammer", 5, 2, "Forged from an old flood gate's hinge."),
    ("Tidecharted Staff", 6, 2, "Carved with every tide table of the last century."),
    ("Gullfeather Sling", 7, 2, "Light, quick and terribly annoying to gulls."),
    ("Stormglass Orb", 8, 3, "A captured squall swirls inside."),
    ("Bargeman's Oar", 9, 3, "The heaviest oar on the delta, and proud of it."),
    ("Heronfall Crossbow", 10, 3, "Its string is spun from heron down and patience."),
]

# Monster families (armature) with their five variants 1 to 40.
MONSTER_FAMILIES = [
    ("Bogling", ["Mossy", "Brine", "Peat", "Sulking", "Elder"], 0),
    ("Reedsnapper", ["Green", "Bronze", "Striped", "Hungry", "Ancient"], 1),
    ("Silt Crab", ["Pebble", "Rust", "Pearl", "Spiny", "Giant"], 2),
    ("Marsh Wisp", ["Pale", "Blue", "Amber", "Flickering", "Grave"], 1),
    ("Peat Golem", ["Small", "Crumbling", "Soggy", "Stone-Eyed", "Towering"], 2),
    ("Eelcoil", ["Young", "Slick", "Banded", "Shocking", "Great"], 0),
    ("Saltfang Rat", ["Scrawny", "Grey", "Tideline", "Rabid", "King"], 1),
    ("Kelp Shambler", ["Drifting", "Tangled", "Dripping", "Rotten", "Elder"], 2),
]
# Boss monsters 41 to 54 (41 to 50 guard the stages, 51 to 54 the world
# stages with them).
BOSSES = [
    "Old Gullet, the Bog King", "Mother Snapper", "The Silt Emperor", "Will of the Mire",
    "Peatheart Colossus", "Coilmaw", "The Rat Regent", "Kelpmother", "The Drowned Bell",
    "Captain Barnacle", "The Fog Heron", "Saltwyrm", "Mirelord Grist", "The Last Tide",
]
GOBLINS = [(55, "Mudlark Thief"), (56, "Gilded Mudlark")]
TREASURES = [(57, "Barnacle Chest"), (58, "Sunken Strongbox")]
WANDERERS = [(59, "Lost Lanternfly"), (60, "Wandering Toadstool")]

REGIONS = [
    "Saltreed Flats", "Ferry Crossing", "Bogwater Mire", "Heron Marsh", "Sluice Town",
    "Driftwood Shore", "Peatcut Fields", "Fogbank Narrows", "Eelgrass Shallows",
    "Lantern Fen", "Barnacle Docks", "Stormbreak Dunes", "Kelp Forest", "Sunken Causeway",
    "Rusted Locks", "Mudlark Warrens", "Thornwade Thicket", "Moorlight Hollow",
    "Bellfounder's Bay", "Tidegate Ramparts", "Greyhaven Estuary", "Whispering Reeds",
    "Gullcliff Heights", "Shipwreck Strand", "Mossgrave Swamp", "Brinewell Caverns",
    "Duskwater Delta", "Coral Steps", "Drowned Abbey", "Dawnwater Gate",
]
STAGE_COUNT = 300
BACKGROUNDS = [
    ("Reeds", 50), ("Ferry", 51), ("Mire", 52), ("Marsh", 53), ("Town", 54),
    ("Shore", 55), ("Fields", 56), ("Fog", 57), ("Shallows", 58), ("Raid", 59),
]

WORLD_AREAS = [
    (1, "The Sunken Causeway", 50),
    (2, "The Drowned Abbey", 120),
    (3, "The Dawnwater Gate", 200),
]

# Clear conditions: (type, data).
CLEARS = [
    (0, 40), (0, 30), (0, 20), (1, 0), (1, 1), (1, 2), (1, 3), (2, 0), (2, 1), (3, 300),
    (3, 150), (4, 500), (5, 2000), (6, 5000), (7, 2), (7, 3), (8, 0), (9, 20), (10, 0),
    (10, 2), (11, 0),
]
CLEAR_TYPE_TEXTS = {
    0: "Clear the stage within %s seconds",
    1: "Place no %s hero",
    2: "Place only %s heroes",
    3: "Tap at most %s times",
    4: "Land a hero hit of %s or more",
    5: "Land a skill hit of %s or more",
    6: "Collect %s gold or more",
    7: "Bring a hero of grade %s or more",
    8: "Use no hero skill",
    9: "Land %s critical taps",
    10: "Place only %s heroes",
    11: "Win with taps alone",
}

DAILY_QUESTS = [
    # type, name, target, reward (gems), text
    (1, "Busy Fingers", 500, 5, "Tap %d times"),
    (2, "Sharp Shots", 100, 5, "Land %d critical taps"),
    (3, "Keen Learner", 30, 10, "Upgrade masteries %d times"),
    (4, "Thief Catcher", 3, 10, "Meet %d mudlark thieves"),
    (5, "Fairy Friend", 3, 10, "Catch %d fairies"),
    (6, "Treasure Hunter", 5, 10, "Open %d treasure monsters"),
    # Counted by the server.
    (7, "Skill User", 10, 10, "Use hero skills %d times"),
    (8, "Causeway Runner", 3, 15, "Clear world stages %d times"),
    (9, "Stage Climber", 20, 10, "Clear %d stages"),
    (10, "Gem Collector", 50, 20, "Earn %d gems"),
]

# Achievement kinds with their tier targets and names.
ACHIEVEMENTS = [
    (0, "Hoarder", [1e4, 1e9, 1e18]),
    (1, "Explorer", [50, 150, 299]),
    (2, "Powerhouse", [1e5, 1e12, 1e24]),
    (3, "Drummer", [8, 12, 15]),
    (4, "Boss Breaker", [50, 500, 5000]),
    (5, "Treasurer", [1e6, 1e15, 1e30]),
    (6, "Scholar", [100, 1000, 10000]),
    (7, "Monster Hunter", [1000, 10000, 100000]),
    (8, "Chest Cracker", [10, 100, 1000]),
    (9, "Sure Shot", [3, 6, 10]),
    (10, "Tapper", [10000, 100000, 1000000]),
    (11, "Wayfarer", [1, 2, 3]),
    (12, "Recruiter", [5, 12, 24]),
    (13, "Mentor", [3, 4, 5]),
    (14, "Smith", [3, 4, 5]),
    (15, "Reborn", [1, 5, 20]),
    (16, "Medalist", [10, 100, 1000]),
]
ACHIEVEMENT_TEXTS = {
    0: "Hold %s gold at once", 1: "Clear stage %s", 2: "Reach %s damage per second",
    3: "Tap %s times in one second", 4: "Defeat %s bosses", 5: "Earn %s gold in all",
    6: "Upgrade masteries %s times", 7: "Defeat %s monsters", 8: "Open %s treasure monsters",
    9: "Land %s critical taps in one second", 10: "Tap %s times in all",
    11: "Clear world area %s", 12: "Own %s heroes", 13: "Raise a hero to grade %s",
    14: "Raise a weapon to grade %s", 15: "Rebirth %s times", 16: "Collect %s raid medals",
}
TIER_NAMES = ["I", "II", "III"]
RAID_ACHIEVEMENT_COUNT = 30

STATUES = [
    # name, ability kind, ability value, growth per level, text of the kind
    ("Tidestone Idol", 0, 10.0, 5.0),
    ("Strike Totem", 1, 10.0, 4.0),
    ("Arcane Totem", 2, 10.0, 4.0),
    ("Vanguard's Helm", 3, 15.0, 5.0),
    ("Marksman's Quiver", 4, 15.0, 5.0),
    ("Mystic's Lantern", 5, 15.0, 5.0),
    ("Tinker's Cog", 6, 15.0, 5.0),
    ("Bog Crown", 7, 20.0, 6.0),
    ("Gilded Scale", 8, 10.0, 3.0),
    ("Rusted Anchor", 9, 2.0, 0.5),
    ("Tide Clock", 10, 2.0, 0.5),
    ("Heron Eye", 11, 1.0, 0.2),
    ("Storm Fist", 12, 0.5, 0.1),
    ("Bell of Hands", 13, 10.0, 3.0),
    ("Shared Oar", 14, 1.0, 0.2),
    ("Scholar's Quill", 15, 2.0, 0.5),
    ("Rebirth Shell", 16, 5.0, 1.0),
    ("Shortcut Map", 17, 1.0, 0.0),
    ("Thief's Whistle", 18, 10.0, 2.0),
    ("Miner's Lamp", 19, 2.0, 0.5),
]
# The value text (UIHelper::StringStatueData) carries its own sign and unit.
STATUE_KIND_TEXTS = {
    0: "Every hero's damage %s", 1: "Strike heroes' damage %s",
    2: "Arcane heroes' damage %s", 3: "Vanguard damage %s", 4: "Marksman damage %s",
    5: "Mystic damage %s", 6: "Tinker damage %s", 7: "Monster heroes' damage %s",
    8: "Gold found %s", 9: "Boss hit points -%s", 10: "Boss time +%s seconds",
    11: "Critical chance %s", 12: "Critical damage %s", 13: "Tap damage %s",
    14: "Party damage added to taps %s", 15: "Mastery prices -%s",
    16: "Rebirth stones %s", 17: "Monsters per stage -%s", 18: "Taps to call a thief -%s",
    19: "Mine repair prices -%s",
}


# ---------------------------------------------------------------- builders

def hero_dps(index):
    return 5 * 2.6 ** (index - 1) if index < MONSTER_HERO_FIRST else 40 * 3.0 ** (index - 18)


def skill_index_of(hero):
    return hero if hero < MONSTER_HERO_FIRST else 0


def mastery_rows():
    rows = []
    kind_cursor = 0
    for hero in range(1, len(HEROES) + 1):
        for order in range(1, 6):
            index = hero * 10 + order
            if order == 1:
                kind = 0
                data = max(1, int(hero_dps(hero) / 4))
                max_lv = 0
            else:
                kind = MASTERY_KINDS[kind_cursor % len(MASTERY_KINDS)]
                kind_cursor += 1
                data = MASTERY_KIND_DATA[kind]
                max_lv = 25 * order
            rows.append((index, hero, order, kind, data, max_lv))
    return rows


def monster_rows():
    """(index, name, type, weak point, drop multiplier, family index)."""
    rows = []
    for f, (family, variants, weak) in enumerate(MONSTER_FAMILIES):
        for v, adjective in enumerate(variants):
            rows.append((f * 5 + v + 1, "%s %s" % (adjective, family), 0, (weak + v) % 3, 1.0, f))
    for i, name in enumerate(BOSSES):
        rows.append((41 + i, name, 0, (i % 2) + 1, 1.0, i % len(MONSTER_FAMILIES)))
    for index, name in GOBLINS:
        rows.append((index, name, 1, 0, 0.0, 6))
    for index, name in TREASURES:
        rows.append((index, name, 2, 0, 8.0, 2))
    for index, name in WANDERERS:
        rows.append((index, name, 0, 0, 3.0, 3))
    return rows


# The first storage levels are small: a new player's storage (level 1) fills
# during the tutorial's first minute, so it can show the expansion. Capacity
# and the price of the next level, by level.
FIRST_MONEY_CAPS = {0: (400, 150), 1: (600, 400)}


def stage_hp(lv):
    return 10 * 1.45 ** (lv - 1)


def stage_monsters(lv):
    if lv % 5 == 0:
        return [41 + (lv // 5 - 1) % 10]
    pack = (lv - 1) // 10
    family = pack % len(MONSTER_FAMILIES)
    first = family * 5 + 1
    picks = [first + (lv + k) % 5 for k in range(3)]
    # Treasure monsters turn up on every third stage.
    if lv % 3 == 0:
        picks.append(57 if lv % 2 else 58)
    return picks


def world_stage_rows():
    rows = []
    clear_cursor = 0
    for area, name, unlock in WORLD_AREAS:
        for stage in range(1, 11):
            key = area * 10 + stage
            power = unlock + stage * 4
            clears = [1 + (clear_cursor + k * 7) % len(CLEARS) for k in range(3)]
            clear_cursor += 1
            if stage % 3 == 0:
                drop = (2, 1 + (key * 3) % len(WEAPONS))
            elif stage % 3 == 1:
                drop = (0, 1 + (key * 7) % (MONSTER_HERO_FIRST - 1))
            else:
                drop = (1, MONSTER_HERO_FIRST + (key % 4))
            rows.append({
                "key": key, "area": area, "stage": stage,
                "name": "%s %d" % (name, stage),
                "type": 1 if stage == 10 else 0,
                "stamina": 5 + area + (5 if stage == 10 else 0),
                "mon_hp": stage_hp(power) * 2,
                "drop_min": stage_hp(power) / 20, "drop_max": stage_hp(power) / 10,
                "boss_hp": stage_hp(power) * 15,
                "boss": 41 + (key % 14),
                "boss_drop": stage_hp(power) * 2,
                "clears": clears, "clear_time": 60 + stage * 3,
                "drop": drop, "unlock_lv": unlock + (stage - 1) * 5,
                "background": 1 + (key % 9),
                "monsters": [1 + (key * 5 + j * 11) % 40 for j in range(5)],
            })
    return rows


def build_share():
    share = []
    characters = []
    for i, (name, cls, atk, grade, _) in enumerate(HEROES, start=1):
        c = {"index": i, "type": 1 if i >= MONSTER_HERO_FIRST else 0, "name": name, "class": cls}
        put_big(c, "dps", hero_dps(i))
        c.update({"dps_grow": round(1.0 + 0.05 * i, 2), "dps_grow_increase": 0.25,
                  "atk_type": atk, "share:active:index": skill_index_of(i),
                  "active_grow": round(0.5 + 0.1 * (i % 5), 1), "grade": grade})
        characters.append(c)
    share.append(("character", characters))

    masteries = []
    for index, hero, order, kind, data, max_lv in mastery_rows():
        m = {"index": index, "name": MASTERY_KIND_NAMES[kind], "type": kind, "data": data,
             "share:character:index": hero, "order": order}
        put_big(m, "upgrade_money", 10 * 3.2 ** (hero - 1) * (1 + order))
        m.update({"upgrade_money_ratio": 1.07 if order == 1 else 1.12,
                  "learning_lv": MASTERY_LEARNING_LV[order - 1], "max_lv": max_lv})
        masteries.append(m)
    share.append(("mastery", masteries))

    weapons = []
    for i, (name, hero, grade, _) in enumerate(WEAPONS, start=1):
        weapons.append({"index": i, "name": name, "share:passive:index": i, "sp_character": hero,
                        "sp_passive": 10 + i, "passive_grow": PASSIVES[i][4], "grade": grade})
    share.append(("weapon", weapons))

    skills = []
    for index in sorted(SKILLS):
        name, kind, cool, data1, data2 = SKILLS[index][:5]
        skills.append({"index": index, "name": name, "cool_time": float(cool), "type": kind,
                       "data1": data1, "data2": data2})
    share.append(("active_skill", skills))

    passives = []
    for index in sorted(PASSIVES):
        name, kind, data1, data2, upgrade = PASSIVES[index][:5]
        passives.append({"index": index, "name": name, "type": kind, "data1": data1,
                         "data2": data2, "upgrade_data": upgrade})
    share.append(("passive", passives))

    stage_monster = [{"share:stage:lv": 0, "share:monster:index": index} for index, _ in WANDERERS]
    for lv in range(1, STAGE_COUNT + 1):
        for m in stage_monsters(lv):
            stage_monster.append({"share:stage:lv": lv, "share:monster:index": m})
    share.append(("stage_monster", stage_monster))

    monsters = [{"index": i, "name": n, "drop_multi": d, "weak_point": w, "type": t}
                for i, n, t, w, d, _ in monster_rows()]
    share.append(("monster", monsters))

    stages = []
    for lv in range(1, STAGE_COUNT + 1):
        boss = lv % 5 == 0
        s = {"lv": lv, "name": "%s %d" % (REGIONS[(lv - 1) // 10], (lv - 1) % 10 + 1),
             "is_boss": boss}
        put_big(s, "drop_money", max(1, int(stage_hp(lv) / 6)) * (5 if boss else 1))
        put_big(s, "hp", stage_hp(lv) * (6 if boss else 1))
        stages.append(s)
    share.append(("stage", stages))

    caps = []
    for lv in range(0, 201):
        c = {"lv": lv}
        if lv in FIRST_MONEY_CAPS:
            money, upgrade = FIRST_MONEY_CAPS[lv]
        else:
            money, upgrade = 2000 * 2.1 ** lv, 600 * 2.1 ** lv
        put_big(c, "money", money)
        put_big(c, "upgrade_money", upgrade)
        caps.append(c)
    share.append(("money_cap", caps))

    achievements = []
    index = 1
    for kind, name, targets in ACHIEVEMENTS:
        for tier, target in enumerate(targets):
            a = {"index": index, "name": "%s %s" % (name, TIER_NAMES[tier]), "type": kind}
            put_big(a, "complete_data", target)
            a.update({"reward_type": index % 2, "reward_data": 5 * (tier + 1)})
            achievements.append(a)
            index += 1
    share.append(("achievement", achievements))

    raid_achievements = []
    for i in range(1, RAID_ACHIEVEMENT_COUNT + 1):
        a = {"index": i, "name": "Raid Medalist %d" % i, "type": 16}
        put_big(a, "complete_data", 5 * i * i)
        a.update({"reward_type": i % 2, "reward_data": 2 + i // 5})
        raid_achievements.append(a)
    share.append(("achievement_worldboss", raid_achievements))

    share.append(("daily_quest", [{"type": t, "name": n, "complete_data": c, "reward": r}
                                  for t, n, c, r, _ in DAILY_QUESTS]))

    world_stages = []
    world_monsters = []
    for w in world_stage_rows():
        s = {"area": w["area"], "stage": w["stage"], "name": w["name"], "type": w["type"],
             "stamina": w["stamina"]}
        put_big(s, "mon_hp", w["mon_hp"])
        # The two drop bounds share the unit of the lower one.
        low, high, unit = shared_bounds(w["drop_min"], w["drop_max"])
        s["mon_drop_money_min"] = low
        s["mon_drop_money_max"] = high
        s["mon_drop_money:u"] = unit
        put_big(s, "boss_hp", w["boss_hp"])
        s["boss_share:monster:index"] = w["boss"]
        put_big(s, "boss_drop_money", w["boss_drop"])
        s.update({"stage_clear": w["clears"], "clear_time": w["clear_time"],
                  "drop_type": w["drop"][0], "drop_data": w["drop"][1],
                  "unlock_lv": w["unlock_lv"]})
        world_stages.append(s)
        for j, monster in enumerate(w["monsters"], start=1):
            world_monsters.append({"area": w["area"], "stage": w["stage"],
                                   "index": w["key"] * 10 + j, "share:monster:index": monster})
    share.append(("world_stage", world_stages))
    share.append(("world_monster", world_monsters))

    clears = []
    for i, (kind, data) in enumerate(CLEARS, start=1):
        c = {"index": i, "type": kind}
        put_big(c, "data", data)
        clears.append(c)
    share.append(("world_stage_clear", clears))

    mines = []
    for i, (kind, hp) in enumerate([(0, 5e4), (0, 5e6), (1, 1e8), (1, 1e11)], start=1):
        m = {"index": i, "type": kind}
        put_big(m, "hp", hp)
        m["add_hp_ratio"] = 1.15
        put_big(m, "price", hp / 10)
        mines.append(m)
    share.append(("mine", mines))

    statues = []
    for i, (name, kind, value, growth) in enumerate(STATUES, start=1):
        statues.append({"index": i, "name": name, "max_lv": 10 if kind == 17 else 50,
                        "upgrade_price": 100, "upgrade_price_ratio": 1.3,
                        "dps_up_data": 5 + i % 4, "abil_type": kind, "abil_data": value,
                        "abil_data_ratio": growth})
    share.append(("statue", statues))

    share.append(("evolution_stone", [{"grade": g, "num": n}
                                      for g, n in enumerate([10, 20, 50, 100, 200], start=1)]))
    share.append(("battle_unlock", [{"slot": s, "level": lv, "reward_data": s}
                                    for s, lv in enumerate([1, 10, 30, 60, 100], start=1)]))
    share.append(("click_upgrade_bonus", [{"from": 0, "interval": 25, "multi": 2},
                                          {"from": 200, "interval": 50, "multi": 3},
                                          {"from": 1000, "interval": 100, "multi": 4}]))
    share.append(("mastery_upgrade_bonus", [{"from": 0, "interval": 25, "multi": 2},
                                            {"from": 500, "interval": 50, "multi": 4}]))
    share.append(("card_break", [{"grade": g, "num": n}
                                 for g, n in enumerate([5, 10, 20, 40, 80], start=1)]))
    share.append(("exchange_coin", [{"grade": g, "num": n}
                                    for g, n in enumerate([10, 25, 60, 150, 400], start=1)]))
    share.append(("world_clear_chance", [
        {"grade": g, "chance": c, "event_add_chance": e}
        for g, c, e in [(0, 0, 0), (1, 10, 5), (2, 20, 10), (3, 40, 20)]]))
    share.append(("wakeup_stone", [50, 100, 200, 400, 800]))
    share.append(("shop_cash", [
        {"type": 1, "data1": 30, "data2": 30, "pid": "brackwater.monthly"},
        {"type": 2, "data1": 100, "data2": 0, "pid": "brackwater.gems.100"},
        {"type": 3, "data1": 550, "data2": 50, "pid": "brackwater.gems.550"},
        {"type": 4, "data1": 1200, "data2": 200, "pid": "brackwater.gems.1200"},
        {"type": 5, "data1": 2600, "data2": 600, "pid": "brackwater.gems.2600"},
        {"type": 6, "data1": 7000, "data2": 2000, "pid": "brackwater.gems.7000"},
    ]))
    share.append(("world_reward", [
        {"area": 1, "reward_type": 0, "reward_data": 13, "rewrad_num1": 5, "rewrad_num2": 10,
         "rewrad_num3": 20},
        {"area": 2, "reward_type": 1, "reward_data": 8, "rewrad_num1": 5, "rewrad_num2": 10,
         "rewrad_num3": 20},
        {"area": 3, "reward_type": 2, "reward_data": 0, "rewrad_num1": 50, "rewrad_num2": 100,
         "rewrad_num3": 200},
    ]))
    share.append(("statue_price", [{"num": n, "price": 20 * n * n}
                                   for n in range(1, len(STATUES) + 1)]))
    grades = []
    for row in range(13):
        g = {"type": row}
        for k in range(1, 6):
            g["grade%d" % k] = float(2 * (row % 4 + 1) * k)
        grades.append(g)
    share.append(("worldboss_mastery_grade", grades))
    share.append(("worldboss_boss", [{"index": 1, "weakpoint": 1, "immune": 0, "touchlimit": 0,
                                      "bossindex": 1}]))

    mantissa, unit = big(5)
    share += [
        ("boss_clear_time", 30.0), ("critical_chance", 2), ("critical_multi", 3.0),
        ("click_damage", 1), ("click_upgrade_price:n", mantissa), ("click_upgrade_price:u", unit),
        ("click_upgrade_price_ratio", 1.074), ("stage_clear_num", 10),
        ("all_stage_monster_chance", 3), ("weak_multi", 1.5), ("daily_bonus_num", 2),
        ("goblin_touch_max", 200), ("special_dps_multi", 5), ("special_clk_multi", 5),
        ("stone_to_coin_num", 2), ("wakeup_lv", 200), ("wakeup_mul", 0.5),
        ("fairy_shop_open_time", 30), ("shop_reset_price", 20), ("shop_reset_max_num", 5),
        ("shop_reset_price_add", 10), ("fairy_money_mul", 10), ("b_rbox_daily_max", 10),
        ("stamina_buy_max", 5), ("stamina_buy_price", 30), ("stamina_buy_price_add", 10),
        ("stamina_buy_num", 30), ("world_unlock_lv", WORLD_AREAS[0][2]),
        ("ad_rbox_interval", 14400), ("rebirth_click_lv", 500), ("super_rebirth_price", 300),
        ("super_rebirth_ratio", 2.0), ("super_rebirth_event_ratio", 3.0),
        ("statue_remove_price", 10), ("statue_remove_add_price", 0.3),
        ("statue_remove_price_max", 500), ("worldboss_try_price", 50),
        ("worldboss_try_max", 3), ("worldboss_sheild", 60),
    ]
    return share


# Animation records the scenes and screens name by index, with what they show.
FIXED_ANIMATIONS = {
    1: "tap_hit", 2: "tap_critical", 4: "coin_spin", 8: "stage_newest", 9: "stage_current",
    11: "auto_tap", 12: "level_up", 13: "level_up_monster", 14: "boss_aura_front",
    15: "boss_aura_back", 37: "upgrade_spark", 100: "buff_daily", 101: "stage_boss_mark",
    102: "skill_ready_in", 103: "skill_ready_loop", 104: "skill_cool_in", 105: "skill_cool_loop",
    106: "stage_boss_warning", 550: "win_particle", 900: "ready_go", 901: "boss_warning",
    979: "stage_milestone_1", 980: "stage_milestone_6", 981: "lucky_coin", 982: "mine_coin",
    983: "mine_gem", 984: "fairy_shop_open", 985: "evolution_ready", 986: "reward_burst",
    987: "offline_gold", 988: "buff_arcane", 989: "buff_strike", 990: "evolution_particle",
    991: "chest_platinum", 993: "tutorial_pointer", 995: "wakeup", 996: "chest_bronze",
    997: "evolution", 998: "stage_pack_start", 1000: "tab_new", 1001: "prologue",
    1003: "rebirth", 1004: "artifact_box", 1006: "shield_start", 1009: "shield_break",
    1011: "raid_ready_go",
}
# Sprite sequences (file type 1): coins and taps; everything else is an armature.
SPRITE_ANIMATIONS = {1: 6, 2: 8, 4: 8, 981: 10, 982: 8, 983: 8}
LOOPING = {4, 8, 9, 11, 14, 15, 100, 103, 105, 984, 985, 988, 989, 993, 1000}
ATTACK_EFFECTS = range(201, 209)
BACKGROUND_EFFECTS = range(50, 60)


def animation(index, name, file_type=None):
    file_type = file_type or (1 if index in SPRITE_ANIMATIONS else 2)
    a = {"index": index, "fileType": file_type}
    if file_type == 1:
        a["file"] = "Effect/%s_" % slug(name.replace("_", " "))
    else:
        a["file"] = "Animation/Effect/Fx_%s.ExportJson" % slug(name.replace("_", " "))
    a["endTag"] = 1 if index in LOOPING else 0
    a["delay"] = 0.0
    if file_type == 1:
        a["spriteNum"] = SPRITE_ANIMATIONS.get(index, 6)
        a["spriteTime"] = 0.05
    else:
        a["animationName"] = ["Start", "Loop"] if index in LOOPING else "Play"
    return a


def build_animations():
    rows = []
    for index in sorted(FIXED_ANIMATIONS):
        rows.append(animation(index, FIXED_ANIMATIONS[index]))
    for i, index in enumerate(BACKGROUND_EFFECTS):
        a = animation(index, "ambient %s" % BACKGROUNDS[i][0])
        a["endTag"] = 1
        a["animationName"] = "Loop"
        rows.append(a)
    for index in ATTACK_EFFECTS:
        a = animation(index, "hit %d" % (index - 200), file_type=1)
        a["spriteNum"] = 5
        rows.append(a)
    # Hero skill auras, skill effects and special attacks.
    for hero in range(1, MONSTER_HERO_FIRST):
        a = animation(300 + hero, "aura %s" % HEROES[hero - 1][0].split()[0])
        a["endTag"] = 1
        a["animationName"] = ["Start", "Loop"]
        a["AnchorPoint"] = [0.5, 0.0]
        rows.append(a)
    for index in sorted(SKILLS):
        a = animation(400 + index, "skill %s" % SKILLS[index][0])
        a["Scale"] = 1.5 if SKILLS[index][1] in (0, 13, 20) else 1.0
        a["Bone"] = [{"name": "Glow", "image": "Effect/Glow_%02d.png" % (index % 10)}]
        rows.append(a)
    for hero in range(1, len(HEROES) + 1):
        a = animation(600 + hero, "special %s" % HEROES[hero - 1][0].split()[0])
        a["delay"] = 0.2
        rows.append(a)
    rows.sort(key=lambda r: r["index"])
    return rows


SOUND_NAMES = {
    1: "bgm_battle", 2: "ui_button", 3: "ui_upgrade", 12: "ui_tab", 13: "ui_toggle",
    14: "ui_close", 15: "ui_popup", 16: "ui_alarm", 20: "tap", 21: "tap_critical",
    22: "battle_start", 23: "coin", 26: "fairy_fly", 27: "fairy_catch", 33: "hero_out",
    37: "bgm_world", 40: "boss_appear", 41: "boss_warning", 42: "win", 43: "goal_clear",
    45: "bgm_title", 46: "lose", 49: "evolve", 50: "chest_open", 56: "bgm_prologue",
    58: "rebirth", 59: "artifact", 61: "shield_break", 64: "bgm_raid", 65: "gem",
    67: "shield_start", 68: "raid_roar_dragon", 69: "raid_roar_mechanic",
}
KILL_SOUNDS = range(70, 76)
HERO_HIT_SOUNDS = 8


def build_sounds():
    rows = []
    for index in range(0, 70):
        name = SOUND_NAMES.get(index, "sfx_%02d" % index)
        folder = "Music" if name.startswith("bgm_") else "Sound"
        ext = "mp3" if folder == "Music" else "ogg"
        rows.append({"index": index, "file": "%s/%s.%s" % (folder, name, ext)})
    for index in KILL_SOUNDS:
        rows.append({"index": index, "file": "Sound/monster_die_%d.ogg" % (index - 69)})
    # Heroes name their hit, skill and special sounds by number; the game
    # plays them at 100, 1000 and 10000 past that number.
    for n in range(1, HERO_HIT_SOUNDS + 1):
        rows.append({"index": 100 + n, "file": "Sound/hero_hit_%d.ogg" % n})
    for index in sorted(SKILLS):
        if index < MONSTER_HERO_FIRST:
            rows.append({"index": 1000 + index, "file": "Sound/skill_%02d.ogg" % index})
    for hero in range(1, len(HEROES) + 1):
        rows.append({"index": 10000 + hero, "file": "Sound/special_%02d.ogg" % hero})
    return rows


def hero_art(i):
    return "Hero_" + slug(HEROES[i - 1][0].split()[0])


def build_local():
    tables = {}
    tables["data_animationObject.json"] = ("AnimationObject", build_animations())

    backgrounds = []
    for i, (name, effect) in enumerate(BACKGROUNDS, start=1):
        backgrounds.append({"Index": i, "Filename": "Background/Bg_%s.json" % name,
                            "Effect": [{"child": "Pos_Ambient1", "Index": effect},
                                       {"child": "Pos_Ambient2", "Index": 50 + i % 10}]})
    tables["data_background.json"] = ("Background", backgrounds)

    packs = [{"index": p, "BackgroundIndex": 1 + (p - 1) % 9}
             for p in range(1, (STAGE_COUNT - 1) // 10 + 2)]
    tables["data_stage.json"] = ("Stage", packs)

    monsters = []
    for index, name, kind, _, _, family in monster_rows():
        family_name = MONSTER_FAMILIES[family][0]
        m = {"index": index,
             "FileName": "Animation/Monster/Mon_%s.ExportJson" % slug(family_name),
             "Icon": "Icon/Monster_%02d.png" % index,
             "Scale": 1.6 if 41 <= index <= 54 else (0.8 if kind == 1 else 1.0),
             "KillSound": KILL_SOUNDS[family % len(KILL_SOUNDS)],
             "Bone": [{"name": "Body", "image": "Monster/Mon_%02d_Body.png" % index},
                      {"name": "Head", "image": "Monster/Mon_%02d_Head.png" % index}]}
        monsters.append(m)
    tables["data_monster.json"] = ("Monster", monsters)

    skins = []
    for skin in range(0, 10):
        skins.append({"index": skin,
                      "Bone": [{"name": "Hat", "image": "Messenger/Hat_%d.png" % skin},
                               {"name": "Cape", "image": "Messenger/Cape_%d.png" % skin}]})
    tables["data_helpmonster.json"] = ("HelpMonster", skins)

    heroes = []
    for i in range(1, len(HEROES) + 1):
        art = hero_art(i)
        h = {"index": i, "FileName": "Animation/Hero/%s.ExportJson" % art,
             "Icon": "Icon/%s.png" % art, "AttackEffect": 201 + (i - 1) % 8,
             "StoneImage": "Icon/Stone_%s.png" % art, "SoundHit": 1 + (i - 1) % HERO_HIT_SOUNDS,
             "SoundSkill": skill_index_of(i), "SoundSPhit": i, "AnchorPoint": [0.5, 0.0],
             "Bone": [{"name": "Body", "image": "Hero/%s_Body.png" % art}]}
        if i < MONSTER_HERO_FIRST:
            h.update({"ActiveDelay": 0.5, "ActiveEffect": 300 + i,
                      "ActiveSkillBone": [{"name": "Body",
                                           "image": "Hero/%s_Skill.png" % art}],
                      "ActiveSkillBoneDelay": 0.3})
        h["spEffect"] = [{"Index": 600 + i, "Pos_Type": i % 3, "Dir": i % 2}]
        heroes.append(h)
    tables["data_character.json"] = ("Character", heroes)

    weapons = []
    for i, (name, _, _, _) in enumerate(WEAPONS, start=1):
        weapons.append({"index": i, "Image": "Icon/Weapon_%02d.png" % i,
                        "StoneImage": "Icon/Stone_Weapon_%02d.png" % i,
                        "Bone": [{"name": "Weapon", "image": "Weapon/Weapon_%02d.png" % i}]})
    tables["data_weapon.json"] = ("Weapon", weapons)

    tables["data_mastery.json"] = ("Mastery", [{"index": row[0]} for row in mastery_rows()])

    skills = []
    for index in sorted(SKILLS):
        name, kind, _, _, _, form1, form2, _ = SKILLS[index]
        s = {"index": index, "image": "Icon/Skill_%s.png" % slug(name),
             "Effect": [{"Index": 400 + index, "Pos_Type": 1 if kind in (0, 13, 20) else 0,
                         "Dir": 0}],
             "ExpForm1": form1}
        if form2:
            s["ExpForm2"] = form2
        skills.append(s)
    tables["data_activeSkill.json"] = ("Active_Skill", skills)

    passives = [{"index": i, "ExpForm1": PASSIVES[i][5]} for i in sorted(PASSIVES)]
    tables["data_passiveSkill.json"] = ("Passive_Skill", passives)

    tables["data_sound.json"] = ("Sound", build_sounds())

    count = sum(len(t) for _, _, t in ACHIEVEMENTS)
    tables["data_achievement.json"] = (
        "achievement", [{"index": i, "Image": "Icon/Achievement_%02d.png" % (1 + (i - 1) // 3)}
                        for i in range(1, count + 1)])
    tables["data_achievementWorldboss.json"] = (
        "achievementWorldboss", [{"index": i, "Image": "Icon/Medal_%d.png" % (1 + (i - 1) // 10)}
                                 for i in range(1, RAID_ACHIEVEMENT_COUNT + 1)])
    tables["data_worldArea.json"] = ("world_area", [{"areaNum": a} for a, _, _ in WORLD_AREAS])
    tables["data_worldStage.json"] = (
        "world_stage", [{"area": w["area"], "stage": w["stage"], "BackgroundIndex": w["background"]}
                        for w in world_stage_rows()])
    tables["data_dailyQuest.json"] = (
        "daily_quest", [{"type": t, "image": "Icon/Quest_%d.png" % t}
                        for t, _, _, _, _ in DAILY_QUESTS])
    tables["data_statue.json"] = (
        "Statue", [{"index": i, "Image": "Icon/Artifact_%02d.png" % i}
                   for i in range(1, len(STATUES) + 1)])
    tables["data_worldboss.json"] = (
        "worldboss_data", [{"index": 1, "monsterIndex": 1, "BackgroundIndex": 10,
                            "FileName": "Animation/WorldBoss/WorldBoss_Mechanic.ExportJson",
                            "icon": "Icon/Raid_Boss_1.png", "Scale": 1.2,
                            "Bone": [{"name": "Core", "image": "WorldBoss/Core_1.png"}],
                            "AnchorPoint": [0.5, 0.1]}])
    return tables


def build_dialog_texts():
    """The dialog-table texts that the design data names by index."""
    texts = []
    for index in sorted(SKILLS):
        texts.append(("ActiveSkillExp%d" % index, SKILLS[index][7]))
    for index in sorted(PASSIVES):
        texts.append(("PassiveSkillExp%d" % index, PASSIVES[index][6]))
    texts.append(("SpPassive", "With %s: %s"))
    for kind in sorted(CLEAR_TYPE_TEXTS):
        texts.append(("WorldClearType%d" % kind, CLEAR_TYPE_TEXTS[kind]))
    for i, name in enumerate(CLASS_NAMES):
        texts.append(("CharacterClass%d" % i, name))
    for i, name in enumerate(ATTACK_TYPE_NAMES):
        texts.append(("CharacterAtkType%d" % i, name))
    for i, name in enumerate(WEAK_POINT_NAMES):
        texts.append(("Weak_Point%d" % i, name))
    texts.append(("WorldbossName1", "The Clockwork Leviathan"))
    for kind in sorted(ACHIEVEMENT_TEXTS):
        texts.append(("AchievExp%d" % kind, ACHIEVEMENT_TEXTS[kind]))
    texts.append(("AchievReward0", "Every hero's damage +%d%%"))
    texts.append(("AchievReward1", "Tap damage +%d%%"))
    for t, _, _, _, text in DAILY_QUESTS:
        texts.append(("DailyQuestExp%d" % t, text))
    kinds = sorted({0} | set(MASTERY_KINDS))
    for kind in kinds:
        texts.append(("MasteryTypeExp%d" % kind, MASTERY_KIND_TEXTS[kind]))
    for kind in sorted(STATUE_KIND_TEXTS):
        texts.append(("StatueAbilityType%d" % kind, STATUE_KIND_TEXTS[kind]))
    return texts


def build_explanations():
    files = {}
    files["data_character_exp_%s.json" % LANG] = [
        ("exp%d" % i, story) for i, (_, _, _, _, story) in enumerate(HEROES, start=1)]
    mastery = []
    for index, hero, order, kind, _, _ in mastery_rows():
        who = HEROES[hero - 1][0].split()[0]
        if kind == 0:
            text = "%s's daily drill: more damage with every level." % who
        else:
            text = "%s's %s: %s." % (who, MASTERY_KIND_NAMES[kind].lower(),
                                     "a lesson learned the hard way" if order > 3
                                     else "practised at dawn on the sea wall")
        mastery.append(("exp%d" % index, text))
    files["data_mastery_exp_%s.json" % LANG] = mastery
    files["data_weapon_exp_%s.json" % LANG] = [
        ("exp%d" % i, story) for i, (_, _, _, story) in enumerate(WEAPONS, start=1)]
    files["data_world_stage_exp_%s.json" % LANG] = [
        ("exp%d" % w["key"], "The water rises around %s; something waits at its end."
         % w["name"]) for w in world_stage_rows()]
    files["data_statue_exp_%s.json" % LANG] = [
        ("exp%d" % i, "%s, pulled from the mud of the delta and cleaned up nicely." % name)
        for i, (name, _, _, _) in enumerate(STATUES, start=1)]
    files["data_click_exp_%s.json" % LANG] = [
        ("text", "Every tap strikes the monster. Raise your tap level to hit harder.")]
    return files


def main():
    for name, (array, rows) in build_local().items():
        write_json(os.path.join(ASSETS, name), [(array, rows)])
    for name, texts in build_explanations().items():
        write_texts(os.path.join(ASSETS, name), texts)
    write_json(os.path.join(SEED, "ShareData.json"), build_share())
    # The dialog table also holds the screens' own texts: the design's texts
    # are merged into it, keeping every other key.
    dialog_path = os.path.join(ASSETS, "data_dialog_%s.json" % LANG)
    with open(dialog_path, encoding="utf-8") as f:
        dialog = json.load(f)
    dialog.update(dict(build_dialog_texts()))
    write_texts(dialog_path, sorted(dialog.items()))


if __name__ == "__main__":
    main()
