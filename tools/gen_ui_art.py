#!/usr/bin/env python3
"""Writes the sample art of Brackwater's shared UI widgets in the stand-in
engine's formats (engine/README.md): the hero armatures, the armatures of the
effects the widgets show, and the sprite sheets of the widgets' images, of the
design icons and of the armatures' skins; also the battle field's fairy and
messenger, with the messenger's messages and its place in the position table.

It reads the design tables in assets/data/ (written by gen_sample_data.py),
so run it after that script whenever heroes, weapons, skills or the effect
list change:

    python3 tools/gen_ui_art.py

The output is committed and deterministic; the build never runs this script.

A screen's effect armatures, its images on the sheets and its places are one
row of SCREEN_ART; functions write only the armatures, layouts and fonts of
their own shape.
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
DATA = os.path.join(ASSETS, "data")

# The sprite sheets; each texture is its sheet's name with ".png".
UI_SHEET = "UI/Brackwater_UI1.plist"
RAID_SHEET = "UI/Brackwater_Raid.plist"
ICON_SHEET = "Image/Icons_0.plist"
SKIN_SHEET = "Image/Characters_Effects0.plist"
EFFECT_SHEET = "Image/Characters_Effects1.plist"
WORLD_BOSS_SHEET = "Image/WorldBoss.plist"
MONSTER_SHEETS = ["Image/Monsters1.plist", "Image/Monsters2.plist"]

# Hero movements, in frames of 1/30 s: "Idle" and "Win" loop; "Attack"
# returns to "Idle" when it completes.
HERO_MOVEMENTS = [("Idle", 24, True), ("Attack", 12, False), ("Win", 30, True)]
HERO_SIZE = [120, 160]

# The effects the shared widgets add by index (the skill icon's ready and
# running effects). Movement lengths by movement name.
UI_EFFECTS = [102, 103, 104, 105]
# The hero popups' evolution particles and wake-up burst.
UI_EFFECTS += [990, 995]
# The hero and weapon screens' evolution-ready mark and evolution.
UI_EFFECTS += [985, 997]
EFFECT_MOVEMENTS = {"Play": (15, False), "Start": (10, False), "Loop": (30, True)}
EFFECT_SIZE = [90, 90]
# What an effect armature shows when its record skins no bone.
EFFECT_GLOW = "Effect/Glow_Skill.png"

# Images of the widget layouts (sheet "UI/Brackwater_UI1.plist"), with their
# sizes.
WIDGET_IMAGES = {
    "Btn_Skill_Info.png": (72, 72),
    "Img_Skill_Slot.png": (84, 84),
    "Img_Skill_Lock.png": (84, 84),
    "Img_Hero_Frame.png": (120, 120),
    "Img_Selected_Dark.png": (120, 120),
    "Img_Place_Frame.png": (100, 100),
    "Img_Skill_Row.png": (860, 110),
    "Img_Skill_Frame.png": (90, 90),
    "Img_Monster_Hp_Bar.png": (420, 28),
    "Btn_Exit.png": (64, 64),
    "Btn_GotoStage.png": (220, 72),
    "Img_Slider_Bar.png": (12, 400),
    "Img_Slider_Ball.png": (20, 40),
}

# Images of the start-up screens (the logo armature, the prologue layout and
# its story armature), in the same sheet.
STARTUP_IMAGES = {
    "Logo/Img_Logo.png": (600, 300),
    "Img_Prologue_Frame.png": (1200, 680),
    "Prologue/Img_Prologue_1.png": (1120, 600),
    "Prologue/Img_Prologue_2.png": (1120, 600),
    "Prologue/Img_Prologue_3.png": (1120, 600),
    "Btn_Skip.png": (160, 60),
    "Btn_Skip_On.png": (160, 60),
    "Btn_Skip_Off.png": (160, 60),
}

# Images of the title and its terms popup (also on "UI/Brackwater_UI1.plist").
TITLE_IMAGES = {
    "Img_Title_Bg.png": (1280, 720),
    "Img_Title_Logo.png": (640, 240),
    "Btn_Login.png": (360, 80),
    "Btn_Login_On.png": (360, 80),
    "Btn_Login_Off.png": (360, 80),
    "Img_Agreement_Bg.png": (760, 520),
}


# ---- writing the formats ----


def load(table, member):
    with open(os.path.join(DATA, table), encoding="utf-8") as f:
        return json.load(f)[member]


def write(path, value):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(json.dumps(value, indent=2, sort_keys=True) + "\n")


def base_name(path):
    name = path.rsplit("/", 1)[-1]
    return name.rsplit(".", 1)[0] if "." in name else name


def names_of(value):
    return [value] if isinstance(value, str) else list(value)


def movement(name, frames, loop, length_key="frames"):
    return dict({"name": name, length_key: frames}, **({"loop": True} if loop else {}))


def armature(name, size, bones, movements):
    return {"armatures": [{
        "name": name,
        "size": size,
        "bones": bones,
        "movements": [movement(m, n, loop) for m, n, loop in movements],
    }]}


def write_armature(path, size, bones, movements):
    write(path, armature(base_name(path), size, bones, movements))


def empty_bone(name, position):
    """A bone that shows nothing until the game puts an image on it."""
    return {"name": name, "position": position, "display": -1}


def skins_by_file(records, members=("Bone",)):
    """The skin images of each armature file the records name, by bone
    (first image first)."""
    files = {}
    for record in records:
        bones = files.setdefault(record["FileName"], {})
        for member in members:
            for entry in record.get(member, []):
                images = bones.setdefault(entry["name"], [])
                if entry["image"] not in images:
                    images.append(entry["image"])
    return files


def skin_bones(skins, x, y, step):
    """The skin bones of one armature in name order, stacked from [x, y]."""
    return [{"name": bone, "position": [x, y + step * i], "displays": images}
            for i, (bone, images) in enumerate(sorted(skins.items()))]


def effect_armatures(records, effects, lengths=EFFECT_MOVEMENTS, size=EFFECT_SIZE,
                     glow=EFFECT_GLOW):
    """One armature file per armature effect (file type 2) of `effects`: a
    list of indexes, whose movements take their lengths by name from
    `lengths`, or a dict of index -> length for effects whose movements each
    play once for that long. The bones are those the record skins, else the
    glow, all at the centre."""
    by_index = {r["index"]: r for r in records}
    one_shot = isinstance(effects, dict)
    centre = [size[0] // 2, size[1] // 2]
    written = []
    for index in sorted(effects) if one_shot else effects:
        record = by_index[index]
        if record["fileType"] != 2 or record["file"] in written:
            continue
        movements = [(m, effects[index], False) if one_shot else (m,) + lengths[m]
                     for m in names_of(record["animationName"])]
        bones = [{"name": b["name"], "position": centre, "displays": [b["image"]]}
                 for b in record.get("Bone", [])]
        if not bones:
            bones = [{"name": "Glow", "position": centre, "displays": [glow]}]
        write_armature(record["file"], size, bones, movements)
        written.append(record["file"])


def sequence_frames(records, indexes, size):
    """The frames "<file><n>.png" (n from 1) of frame-sequence effects."""
    by_index = {r["index"]: r for r in records}
    frames = {}
    for index in indexes:
        record = by_index[index]
        for n in range(1, record["spriteNum"] + 1):
            frames["%s%d.png" % (record["file"], n)] = size
    return frames


def sheet(texture, frames):
    """Frames laid out in rows of a 2048-pixel-wide texture."""
    out, x, y, row = {}, 0, 0, 0
    for name in sorted(frames):
        w, h = frames[name]
        if x + w > 2048:
            x, y, row = 0, y + row, 0
        out[name] = {"rect": [x, y, w, h]}
        x, row = x + w, max(row, h)
    return {"texture": texture, "frames": out}


def write_sheet(path, frames):
    write(path, sheet(path.rsplit(".", 1)[0] + ".png", frames))


def add_frames(path, frames):
    """Adds frames to a sheet written above, laying the whole sheet out again."""
    with open(os.path.join(ASSETS, path), encoding="utf-8") as f:
        old = json.load(f)
    merged = {name: tuple(v["rect"][2:4]) for name, v in old["frames"].items()}
    merged.update(frames)
    write(path, sheet(old["texture"], merged))


def set_positions(positions, defaults=None):
    """Sets entries of the position table, and the `defaults` it has no entry
    for, keeping the others in their order and the table's one-entry-a-line
    form."""
    path = os.path.join(DATA, "data_pos.json")
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    table.update(positions)
    for key, value in (defaults or {}).items():
        table.setdefault(key, value)
    lines = ["  %s: [%d, %d]" % (json.dumps(k), v[0], v[1]) for k, v in table.items()]
    with open(path, "w", encoding="utf-8") as f:
        f.write("{\n" + ",\n".join(lines) + "\n}\n")


# ---- the heroes and the sheets of the shared widgets ----


def hero_armatures(heroes, weapons):
    """One file per hero armature: the skin bones of the hero records (first
    image first) and the weapon bone, which shows nothing until a weapon is
    put on."""
    files = skins_by_file(heroes, ("Bone", "ActiveSkillBone"))
    weapon_bones = sorted({b["name"] for w in weapons for b in w.get("Bone", [])})
    for path in sorted(files):
        bones = skin_bones(files[path], 60, 60, 20)
        bones += [empty_bone(b, [90, 70]) for b in weapon_bones if b not in files[path]]
        write_armature(path, HERO_SIZE, bones, HERO_MOVEMENTS)


def icon_frames(heroes, weapons, skills, monsters):
    frames = {}
    for hero in heroes:
        frames[hero["Icon"]] = (96, 96)
        frames[hero["StoneImage"]] = (64, 64)
    for weapon in weapons:
        frames[weapon["Image"]] = (96, 96)
        frames[weapon["StoneImage"]] = (64, 64)
    for skill in skills:
        frames[skill["image"]] = (80, 80)
    for monster in monsters:
        frames[monster["Icon"]] = (96, 96)
    return frames


def skin_frames(heroes, weapons):
    """The images the armatures' bones show and take on."""
    frames = {EFFECT_GLOW: (90, 90)}
    for hero in heroes:
        for entry in hero.get("Bone", []) + hero.get("ActiveSkillBone", []):
            frames[entry["image"]] = (120, 160)
    for weapon in weapons:
        for entry in weapon.get("Bone", []):
            frames[entry["image"]] = (60, 120)
    return frames


def bone_frames(records, size):
    """The images the bones of design records show."""
    frames = {}
    for record in records:
        for entry in record.get("Bone", []):
            frames[entry["image"]] = size
    return frames


def base_sheets(heroes, weapons, skills, monsters, records, messengers):
    write_sheet(UI_SHEET, dict(WIDGET_IMAGES, **STARTUP_IMAGES, **TITLE_IMAGES))
    write_sheet(ICON_SHEET, icon_frames(heroes, weapons, skills, monsters))
    write_sheet(SKIN_SHEET, skin_frames(heroes, weapons))
    # The effect glows and the messenger's skins; the monsters' skins in two
    # halves by design order.
    write_sheet(EFFECT_SHEET,
                dict(bone_frames(records, (90, 90)), **bone_frames(messengers, (100, 120))))
    half = (len(monsters) + 1) // 2
    for path, part in zip(MONSTER_SHEETS, (monsters[:half], monsters[half:])):
        write_sheet(path, bone_frames(part, (160, 160)))


# ---- the play field: backgrounds, the hero units' extra movements and buff
# bone, the field's effects and its two fonts ----

# Movements a placed hero unit plays besides "Idle", "Attack" and "Win".
PLAY_HERO_MOVEMENTS = [("Skill", 27, False), ("LevelUp", 18, False),
                       ("PassiveAttack", 15, False)]
PLAY_HERO_BUFF_BONE = {"name": "BuffEffect", "position": [60, 150], "display": -1}

# Effects of the play field by index range: the level-up pair, the skill
# auras, the skill effects, the special-attack effects, the background
# ambients and the buffs.
PLAY_EFFECTS = ([12, 13] + list(range(301, 321)) + list(range(401, 421)) +
                list(range(601, 625)) + list(range(50, 60)) + [988, 989])
# Frame-sequence effects of the field (taps, the coin, the hero hits), put on
# a sheet the title preloads.
PLAY_FRAME_EFFECTS = [1, 2, 4] + list(range(201, 209))
PLAY_FRAME_SIZE = (90, 90)

# The background layout's animations, in frames of 1/30 s.
BACKGROUND_ANIMATIONS = [("Idle", 60, True), ("SkillStart", 15, False), ("Critical", 9, False)]
BACKGROUND_AMBIENT_POSITIONS = {"Pos_Ambient1": [260, 560], "Pos_Ambient2": [1010, 520]}


def play_hero_armatures(files):
    """Adds the unit's movements and its buff bone to the hero armatures."""
    for path in files:
        full = os.path.join(ASSETS, path)
        with open(full, encoding="utf-8") as f:
            data = json.load(f)
        for arm in data["armatures"]:
            have = {m["name"] for m in arm["movements"]}
            arm["movements"] += [movement(name, frames, loop)
                                 for name, frames, loop in PLAY_HERO_MOVEMENTS
                                 if name not in have]
            if all(b["name"] != PLAY_HERO_BUFF_BONE["name"] for b in arm["bones"]):
                arm["bones"].append(dict(PLAY_HERO_BUFF_BONE))
        write(path, data)


def play_backgrounds(backgrounds):
    """The background layouts: a full-screen panel with the ambient holders
    the records name and the three animations the scene plays."""
    for record in backgrounds:
        children = []
        for entry in record.get("Effect", []):
            x, y = BACKGROUND_AMBIENT_POSITIONS.get(entry["child"], [640, 540])
            children.append({"type": "Layout", "name": entry["child"], "x": x, "y": y})
        tracks = {
            "Idle": [{"target": [], "keyframes": [{"frame": 0, "opacity": 255},
                                                  {"frame": 30, "opacity": 235},
                                                  {"frame": 60, "opacity": 255}]}],
            "SkillStart": [{"target": [], "keyframes": [{"frame": 0, "opacity": 160},
                                                        {"frame": 15, "opacity": 255}]}],
            "Critical": [{"target": [], "keyframes": [{"frame": 0, "position": [0, 0]},
                                                      {"frame": 3, "position": [8, -6]},
                                                      {"frame": 6, "position": [-6, 4]},
                                                      {"frame": 9, "position": [0, 0]}]}],
        }
        layout = {
            "version": 1,
            "root": {"type": "Layout", "name": base_name(record["Filename"]),
                     "width": 1280, "height": 720, "backgroundColor": [40, 60, 50, 255],
                     "children": children},
            "animations": [dict(movement(name, length, loop, "length"), tracks=tracks[name])
                           for name, length, loop in BACKGROUND_ANIMATIONS],
        }
        write(record["Filename"], layout)


def play_fonts():
    """The gold font (digits, signs and unit letters) and the notice font of
    kind 1 (the text font's glyphs and every letter)."""
    gold = {" ": 10, "+": 18, ",": 8, ".": 8}
    gold.update({str(d): 20 for d in range(10)})
    gold.update({chr(c): 20 for c in range(ord("a"), ord("z") + 1)})
    write("UI/font_gold.fnt", {"lineHeight": 36, "advance": 20, "glyphs": gold})
    notice = {" ": 8, ",": 6, ".": 6, "!": 6, "?": 14, "%": 20}
    notice.update({chr(c): 14 for c in range(ord("a"), ord("z") + 1)})
    notice.update({chr(c): 16 for c in range(ord("A"), ord("Z") + 1)})
    notice.update({str(d): 14 for d in range(10)})
    write("UI/font_notice.fnt", {"lineHeight": 30, "advance": 14, "glyphs": notice})


def play_field_art(heroes):
    play_hero_armatures(sorted({h["FileName"] for h in heroes}))
    play_backgrounds(load("data_background.json", "Background"))
    play_fonts()


# ---- the fairy and the messenger of the battle field ----

# Movements in frames of 1/30 s. The fairy's "Idle" loops through its flight;
# the messenger's "Idle1" loops between its scripts.
FAIRY_FILE = "Animation/Fairy.ExportJson"
FAIRY_MOVEMENTS = [("Idle", 12, True), ("Die", 9, False)]
FAIRY_SIZE = [80, 80]
FAIRY_IMAGES = {"Fairy/Fairy_Body.png": (60, 70), "Fairy/Fairy_Wing.png": (80, 50)}
MESSENGER_FILE = "Animation/MessengerAnimation.ExportJson"
MESSENGER_MOVEMENTS = [("Idle1", 30, True), ("Respawn", 15, False), ("Script1", 30, False),
                       ("Script2", 36, False)]
MESSENGER_SIZE = [140, 180]
MESSENGER_IMAGES = {"Messenger/Body.png": (120, 160)}
# The speech box, on the widget sheet.
TEXTBOX_IMAGES = {"Textbox.png": (220, 90)}
# Where the messenger stands: the lower left of the field, clear of the HUD.
BATTLE_POSITIONS = {"Help_Monster": [150, 190]}
HELP_MESSAGES = [
    "Tap the monster faster for a combo bonus.",
    "A fairy flies by now and then: catch it!",
    "Swipe across the coins to pick them up.",
    "Heroes in the party fight even while you rest.",
    "Beat the boss before its timer runs out.",
    "Fill the tap gauge to call the goblin.",
    "Masteries make every hero stronger.",
    "Clear raid achievements and I dress up.",
]


def battle_unit_art(messengers):
    """The fairy's and the messenger's armatures (the messenger's skin bones
    show skin 0 until the game swaps them) and the messages."""
    write_armature(FAIRY_FILE, FAIRY_SIZE, [
        {"name": "Body", "position": [40, 35], "displays": ["Fairy/Fairy_Body.png"]},
        {"name": "Wing", "position": [40, 50], "displays": ["Fairy/Fairy_Wing.png"]},
    ], FAIRY_MOVEMENTS)
    skin0 = {b["name"]: b["image"] for b in messengers[0]["Bone"]}
    write_armature(MESSENGER_FILE, MESSENGER_SIZE, [
        {"name": "Body", "position": [70, 80], "displays": ["Messenger/Body.png"]},
        {"name": "Cape", "position": [70, 70], "displays": [skin0["Cape"]]},
        {"name": "Hat", "position": [70, 160], "displays": [skin0["Hat"]]},
    ], MESSENGER_MOVEMENTS)
    write("data/data_help_message_taiwan.json", {"HelpMonster": {"Message": HELP_MESSAGES}})


# ---- the world stage ----

# The world stage's effects: the start ("ready, go"), the boss warning, the
# win result's particles and the skill icon's last seconds. One "Play"
# movement each, its length in frames.
WORLD_STAGE_EFFECTS = {900: 45, 901: 60, 550: 30, 106: 30}


# ---- the main battle: monster armatures, the battle effects, the damage font
# and the battle positions ----

# Monster movements: "Idle" loops; "Start" and "ClickDamaged" return to
# "Idle" when they complete; the end of "Die" removes the monster.
MONSTER_MOVEMENTS = [("Start", 10, False), ("Idle", 30, True), ("ClickDamaged", 6, False),
                     ("Die", 15, False)]
MONSTER_SIZE = [240, 240]
# Where the heroes' attack effects land on a monster (bones "Effect1" to
# "Effect5", one per party slot; 3 and 5 trade places on the field).
MONSTER_EFFECT_BONES = [[60, 150], [90, 60], [180, 150], [150, 60], [120, 200]]
# Effects of the battle scene and its monsters (the auto-tap ring, the boss
# auras), larger than the widgets' and with a glow of their own, and the
# frames of the lucky drop's sparkle.
BATTLE_EFFECTS = [11, 14, 15]
BATTLE_EFFECT_MOVEMENTS = {"Start": (10, False), "Loop": (30, True)}
BATTLE_EFFECT_SIZE = [260, 260]
BATTLE_EFFECT_GLOW = "Effect/Glow_Battle.png"
BATTLE_FRAME_EFFECTS = [981]
BATTLE_FRAME_SIZE = (80, 80)
# Design positions of the battle field, [x, y].
MAIN_BATTLE_POSITIONS = {
    "Battle_Monster": [930, 380],
    "Battle_Damage_Font": [930, 560],
}
# The damage numbers' bitmap font: digits, the comma and the unit letters.
DAMAGE_FONT = {"lineHeight": 48, "advance": 28,
               "glyphs": {",": 10, ".": 10, " ": 12}}


def monster_armatures(monsters):
    """One file per monster armature: the skin bones of every record that
    uses it (first image first) and the five effect bones."""
    files = skins_by_file(monsters)
    for path in sorted(files):
        bones = skin_bones(files[path], 120, 80, 60)
        bones += [empty_bone("Effect%d" % n, position)
                  for n, position in enumerate(MONSTER_EFFECT_BONES, start=1)]
        write_armature(path, MONSTER_SIZE, bones, MONSTER_MOVEMENTS)


def damage_font():
    glyphs = dict(DAMAGE_FONT["glyphs"])
    for c in "0123456789":
        glyphs.setdefault(c, 28)
    for c in "abcdefghijklmnopqrstuvwxyz":
        glyphs.setdefault(c, 24)
    write("UI/font_damage.fnt", dict(DAMAGE_FONT, glyphs=glyphs))


# ---- the battle HUD: its effects and widget images ----

# The effects the HUD parts add by index: the stage buttons' marks (8, 9,
# 1000), the upgrade spark (37), the stage and boss marks of the monster bar
# (100, 101), the milestones (979, 980, 998) and the offline gold (987).
HUD_EFFECTS = [8, 9, 37, 100, 101, 979, 980, 987, 998, 1000]
HUD_IMAGES = {
    "btn_stage.png": (56, 56),
    "btn_bossstage.png": (56, 56),
    "Img_Stage_Glow.png": (60, 60),
    "Img_Goblin_Uncharged.png": (28, 28),
    "Img_Goblin_Charged.png": (28, 28),
    "Buff_dailygold.png": (36, 36),
}


# ---- the world-boss raid ----

# The raid bosses' armatures, by boss kind (data_worldboss.json names the
# first; WorldbossIcon uses the second for every other kind). Lengths in
# frames; "Idle" loops, the others return to it.
RAID_BOSS_FILES = ["Animation/WorldBoss/WorldBoss_Mechanic.ExportJson",
                   "Animation/WorldBoss/WorldBoss_Dragon.ExportJson"]
RAID_BOSS_MOVEMENTS = [("Start", 20, False), ("Idle", 30, True), ("Idle1", 40, False),
                       ("Damaged", 8, False), ("ShieldBreak", 15, False),
                       ("ShieldStart", 15, False)]
RAID_BOSS_SIZE = [400, 400]
# Hero attack effects land on "Effect1" to "Effect5", skill effects on
# "SkillEffect".
RAID_BOSS_BONES = [("Effect1", [120, 260]), ("Effect2", [140, 320]), ("Effect3", [280, 320]),
                   ("Effect4", [160, 200]), ("Effect5", [260, 200]), ("SkillEffect", [200, 240])]
# The raid's effects (shield start, shield break, the start effect) and
# their lengths.
RAID_EFFECTS = {1006: 15, 1009: 15, 1011: 45}
# The raid's places: the boss, its damage numbers and the five units (the
# front ones lower on the screen); the auto-tap effect's "World_Monster"
# only while the world stage has not placed it.
RAID_POSITIONS = {
    "Worldboss_Monster": [640, 180],
    "Worldboss_Damage_Font": [640, 560],
    "Worldboss_Character1": [300, 200],
    "Worldboss_Character2": [190, 270],
    "Worldboss_Character3": [410, 270],
    "Worldboss_Character4": [190, 130],
    "Worldboss_Character5": [410, 130],
}
RAID_AUTO_TAP_POSITION = {"World_Monster": [640, 300]}
# Images of the raid layouts (sheet "UI/Brackwater_Raid.plist", which the
# raid scene loads).
RAID_IMAGES = {
    "Img_Raid_Shield_Bar.png": (400, 24),
    "Img_Raid_Warning.png": (1280, 720),
    "Img_Raid_RankArrow.png": (80, 60),
    "Btn_Raid_Lobby.png": (260, 80),
    "Btn_Raid_Lobby_On.png": (260, 80),
    "Btn_Raid_Lobby_Off.png": (260, 80),
}


def raid_art(bosses):
    """The raid bosses' armatures with their skins (sheet
    "Image/WorldBoss.plist") and the raid layouts' sheet."""
    skins = skins_by_file(bosses)
    frames = {}
    for path in RAID_BOSS_FILES:
        body = "WorldBoss/Body_%s.png" % base_name(path)
        frames[body] = tuple(RAID_BOSS_SIZE)
        skinned = skin_bones(skins.get(path, {}), 200, 260, 0)
        frames.update({image: (120, 120) for b in skinned for image in b["displays"]})
        bones = [{"name": "Body", "position": [200, 200], "displays": [body]}] + skinned
        bones += [empty_bone(name, position) for name, position in RAID_BOSS_BONES]
        write_armature(path, RAID_BOSS_SIZE, bones, RAID_BOSS_MOVEMENTS)
    write_sheet(WORLD_BOSS_SHEET, frames)
    write_sheet(RAID_SHEET, RAID_IMAGES)


# ---- the shop and the quest page: the fairy-shop and chest effects, the
# power stone, and the daily-quest, achievement and medal icons the tables
# name ----

SHOP_QUEST_EFFECTS = [984, 991, 996]
SHOP_QUEST_IMAGES = {"PowerStone.png": (64, 64)}
SHOP_QUEST_ICON_SIZE = (96, 96)
SHOP_QUEST_ICONS = [("data_dailyQuest.json", "daily_quest", "image"),
                    ("data_achievement.json", "achievement", "Image"),
                    ("data_achievementWorldboss.json", "achievementWorldboss", "Image")]


# ---- rebirth, artifacts and the goblin's reward ----

# One-shot effects by index with their "Play" length in frames: the goblin
# reward's burst (986), the rebirth (1003) and the artifact box (1004).
REBIRTH_ARTIFACT_EFFECTS = {986: 20, 1003: 30, 1004: 24}
ARTIFACT_IMAGE_SIZE = (100, 100)
ARTIFACT_IMAGES = [("data_statue.json", "Statue", "Image")]


# ---- the world map ----

# The world guide's touch indicator and the boss badge of the stage popup.
WORLD_MAP_EFFECTS = [993]
WORLD_MAP_IMAGES = {"Txt_Boss.png": (48, 24)}


# ---- the mine ----

# The mine row's armature: the rock appearing ("Start1" to "Start3" at each
# stage of wear), idling at each stage, cleared ("Get") and resting without
# a crew ("Idle_None"). The bone "Gem" shows the gem rock (display 0) or the
# coin rock (display 1), by the design mine's type. Lengths in frames.
MINE_ARMATURE_FILE = "UI/Animation/Mine_Effect.ExportJson"
MINE_MOVEMENTS = [("Start1", 12, False), ("Idle1", 30, True), ("Start2", 12, False),
                  ("Idle2", 30, True), ("Start3", 12, False), ("Idle3", 30, True),
                  ("Get", 15, False), ("Idle_None", 30, True)]
MINE_SIZE = [200, 160]
MINE_ROCK_IMAGES = {"Mine/Rock_Gem.png": (160, 120), "Mine/Rock_Coin.png": (160, 120)}
# The collect effects: the coin burst (982) and the gem burst (983).
MINE_FRAME_EFFECTS = [982, 983]
MINE_FRAME_SIZE = (80, 80)
# The open button's icons, by the kind a mine pays.
MINE_ICONS = {"Img_Gem_Icon.png": (40, 40), "img_ManaCoin.png": (40, 40)}


def mine_art():
    write_armature(MINE_ARMATURE_FILE, MINE_SIZE, [
        {"name": "Gem", "position": [100, 80], "displays": sorted(MINE_ROCK_IMAGES, reverse=True)},
    ], MINE_MOVEMENTS)


# ---- the hero panel of the battle screen ----

# The slot tabs' locked and empty marks, the not-yet-learnable cover of the
# mastery and wake-up rows and their new mark. The panel's effects (the new
# slot's 1000, the upgrade spark 37) are the HUD's.
HERO_PANEL_IMAGES = {
    "Img_Slot_Locked.png": (24, 24),
    "Img_Slot_Empty.png": (24, 24),
    "Img_Row_Dark.png": (350, 60),
    "Img_New.png": (24, 24),
}


# ---- the first-play tutorial ----

# The hero panel slides in from below the screen to its own place (the guide
# "Main_Hero" of "New_Main_Guide") when the tutorial shows it. Its pointer
# effect is the world map's (993).
TUTORIAL_POSITIONS = {"Tutorial_Hero_Pos": [300, -160], "Tutorial_Hero_Ori_Pos": [300, 0]}


# ---- each screen's effects, images and places ----

# One row a screen, written in this order (the position table keeps the
# order in which entries are first set). A row holds:
#   effects      effect indexes for effect_armatures (a list, or a dict of
#                one-shot lengths), with `lengths`, `size` and `glow` where
#                they differ from the widgets' effects;
#   images       {sheet: {image: size}};
#   design       [(sheet, size, [(table, member, key), ...])]: the images the
#                design tables name;
#   sequences    [(sheet, size, [effect index, ...])]: frame-sequence effects;
#   positions    entries of the position table, and `position_defaults` set
#                only where the table has none.
SCREEN_ART = [
    # The shared widgets.
    dict(effects=UI_EFFECTS),
    # The play field.
    dict(effects=PLAY_EFFECTS,
         sequences=[(EFFECT_SHEET, PLAY_FRAME_SIZE, PLAY_FRAME_EFFECTS)]),
    # The world stage.
    dict(effects=WORLD_STAGE_EFFECTS),
    # The fairy and the messenger.
    dict(images={UI_SHEET: TEXTBOX_IMAGES, EFFECT_SHEET: dict(FAIRY_IMAGES, **MESSENGER_IMAGES)},
         positions=BATTLE_POSITIONS),
    # The main battle.
    dict(effects=BATTLE_EFFECTS, lengths=BATTLE_EFFECT_MOVEMENTS, size=BATTLE_EFFECT_SIZE,
         glow=BATTLE_EFFECT_GLOW,
         images={EFFECT_SHEET: {BATTLE_EFFECT_GLOW: tuple(BATTLE_EFFECT_SIZE)}},
         sequences=[(EFFECT_SHEET, BATTLE_FRAME_SIZE, BATTLE_FRAME_EFFECTS)],
         positions=MAIN_BATTLE_POSITIONS),
    # The battle HUD.
    dict(effects=HUD_EFFECTS, images={UI_SHEET: HUD_IMAGES}),
    # The world-boss raid.
    dict(effects=RAID_EFFECTS, positions=RAID_POSITIONS,
         position_defaults=RAID_AUTO_TAP_POSITION),
    # The shop and the quest page.
    dict(effects=SHOP_QUEST_EFFECTS, images={ICON_SHEET: SHOP_QUEST_IMAGES},
         design=[(ICON_SHEET, SHOP_QUEST_ICON_SIZE, SHOP_QUEST_ICONS)]),
    # Rebirth and artifacts.
    dict(effects=REBIRTH_ARTIFACT_EFFECTS,
         design=[(ICON_SHEET, ARTIFACT_IMAGE_SIZE, ARTIFACT_IMAGES)]),
    # The world map.
    dict(effects=WORLD_MAP_EFFECTS, images={UI_SHEET: WORLD_MAP_IMAGES}),
    # The mine.
    dict(images={EFFECT_SHEET: MINE_ROCK_IMAGES, ICON_SHEET: MINE_ICONS},
         sequences=[(EFFECT_SHEET, MINE_FRAME_SIZE, MINE_FRAME_EFFECTS)]),
    # The hero panel.
    dict(images={UI_SHEET: HERO_PANEL_IMAGES}),
    # The tutorial.
    dict(positions=TUTORIAL_POSITIONS),
]


def screen_art(records, effects=(), lengths=EFFECT_MOVEMENTS, size=EFFECT_SIZE,
               glow=EFFECT_GLOW, images=None, design=(), sequences=(), positions=None,
               position_defaults=None):
    """Writes one row of SCREEN_ART."""
    effect_armatures(records, effects, lengths, size, glow)
    frames = {path: dict(added) for path, added in (images or {}).items()}
    for path, image_size, tables in design:
        for table, member, key in tables:
            for record in load(table, member):
                frames.setdefault(path, {})[record[key]] = image_size
    for path, frame_size, indexes in sequences:
        frames.setdefault(path, {}).update(sequence_frames(records, indexes, frame_size))
    for path in sorted(frames):
        add_frames(path, frames[path])
    if positions or position_defaults:
        set_positions(positions or {}, position_defaults)


def main():
    heroes = load("data_character.json", "Character")
    weapons = load("data_weapon.json", "Weapon")
    skills = load("data_activeSkill.json", "Active_Skill")
    monsters = load("data_monster.json", "Monster")
    records = load("data_animationObject.json", "AnimationObject")
    messengers = load("data_helpmonster.json", "HelpMonster")

    hero_armatures(heroes, weapons)
    base_sheets(heroes, weapons, skills, monsters, records, messengers)
    play_field_art(heroes)
    battle_unit_art(messengers)
    monster_armatures(monsters)
    damage_font()
    raid_art(load("data_worldboss.json", "worldboss_data"))
    mine_art()
    for row in SCREEN_ART:
        screen_art(records, **row)


if __name__ == "__main__":
    main()
