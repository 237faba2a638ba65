#!/usr/bin/python3
# Seeds of the command-line harness (fuzz/command_lines.cpp): byte 0 the modes
# (bit 0 added table, bit 1 multiple selection, bit 2 vertex mode, bit 3 face
# mode, bits 4-5 the current index, bit 6 lights mode, bit 7 vegetation mode),
# then the lines as the editor logs them, one per LF: the known answers' logs of
# each family of lines.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "command_lines")
os.makedirs(OUT, exist_ok=True)

ADDED, MULTIPLE, VERTICES, FACES, LIGHTS, GREEN = 1, 2, 4, 8, 64, 128


def current(i):
    return i << 4


SEEDS = {
    "steps": (0, ["TPOSX", "TPOSX SPACE", "TNEGY SPACE", "RPOSY", "RPOSY SPACE", "SPOSX", "SPOSY ++",
                  "SNEGZ SPACE RETURN", "TNEGZ SPACE CTRL"]),
    "steps_multiple": (MULTIPLE, ["RNEGX SPACE", "TPOSX", "SPOSX SPACE", "RPOSZ"]),
    "steps_vertices": (VERTICES, ["RPOSZ", "TPOSZ SPACE CTRL", "TPOSZ SPACE", "SPOSX"]),
    "placement": (current(1), ["SELECTED 5", "SELECTED 2", "MOVETO 1 2 3", "EULERS 0 90 0", "BOUNDING CENTER",
                               "CENTERSIMILI", "BOUNDCENTERSIMILI", "RECENTERVERTICES", "RECENTERVERTICESCLOSE",
                               "CLOSECLOSE", "CENTER"]),
    "tail": (0, ["MERGE", "SELECTED 0", "DUPLICATE", "DUPLICATE STAY", "MERGEADDED", "DELETE", "OPTIMIZE",
                 "GHOST", "GHOST", "ATTR 2", "FULLBOOL"]),
    "tail_multiple": (MULTIPLE | ADDED, ["DUPLICATE", "MERGEADDED", "DELETE"]),
    "delete_modes": (LIGHTS, ["DELETE", "DELETE", "SELECTLIGHT 5", "DELETE"]),
    "delete_vegetal": (GREEN, ["DELETE", "DELETE"]),
    "flags": (0, ["ALLEXTERIOR", "BEVEL", "METABALLS POSITIVE", "METABALLS NEGATIVE", "COLORMAP 512",
                  "IMPOSTOR TEXTURE 512", "MAPPING APPROX 8", "DRAWAFTER", "NOCOLLIDE", "NOLODDRAW", "DRAWBEFORE",
                  "DRAWFLAT", "ONLYSHADOW", "DRAWFLATAFTER", "DELAUNAY 5", "DELAUNAY REMAP 3", "MAPXINF05",
                  "COOXPOS", "COOZNEG"]),
    "kinds_names": (0, ["SETPLAIN", "SETEMPTY", "SETEXTERIOR", "SET EMPTY", "SET PLAIN", "SETBOX", "SETSPHERE",
                        "SETMESH", "SETFULLMESH", "SMOOTHING 1", "ENVMAPPING 7", "ENVMAPPING x", "SETNAMES Door 2",
                        "RENAME NODE hand l_hand", "SETNAMES " + "N" * 300]),
    "render_flags": (0, ["SETDONOTCASTSHADOW", "SETCASTSHADOW", "SETGLASS", "SETENVMAPPING", "SETNONENVMAPPING",
                         "ATTR 2", "ATTR -1", "GHOST"]),
    "rebuilds": (0, ["DEGEN", "REMESH", "LINEARMESH", "LINEARAPPROX", "LINEAR", "SMOOTHNORMALS", "APPLY",
                     "APPLY ROTATION", "REPLACE1", "REPLACE2", "MERGEVERTICES", "ADDTOSELECTED", "SET TO CALC",
                     "FLATTEN 5", "ALTER Y OBJECT", "ALTER X 2", "CREATEFACE 0 1 2", "CREATEFACE 0 1 -1",
                     "CREATEFACE 0 1 99999999"]),
    "alter_multiple": (MULTIPLE, ["ALTER SCALE MUL", "ALTER XYZ DIV", "SET TO CALC", "FLATTEN 5"]),
    "mapping": (0, ["MAPPER PLANAR", "MAPPER CLOSE XYZ", "MAPPER SCALE2", "MAPPER SCALEYDIV2ANDHALF",
                    "MAPPER SPHERICAL", "MAPPER CYLINDRICAL", "MAPPER INVERTX", "MAPPER ROTATELEFT90", "MAPPER FOO",
                    "SET MAPPING FACES", "SET MAPPING VERTICES", "SETALLOVERGLOW PURPLE", "TEXTURE 12",
                    "TEXTUREENV 3", "REFLECT 2 7 0.5", "REFLECT 9 7 0.5", "REFLECTALL 3 0.5", "TRUNCATE 448 1"]),
    "face_textures": (FACES, ["TAG 0 1 2", "FACES SETTEXREF 4", "FACES SETWATERREFLECT 2 50", "FACES SETREFLECT 2 50",
                              "FACES SETREFLECT 500 50", "FACES TEXTURE 3", "FACES TEXTURE GROUND 2", "FACES SETREF"]),
    "markers_lights": (0, ["CREATETAG 1 2 3", "CREATETAG", "ADDLIGHT 2 POSITION 0 5 0 COLOR 1 1 1 AR",
                           "ADDLIGHT 2 POSITION 0 5 0 COLOR 1 1 1 0.5 20 FO 0.1", "ADDLIGHT 5000 POSITION 0 0 0",
                           "REPLACE LIGHTS", "REPLACE VEGETALS", "REPLACE VEGETALS AS ADDED", "LOD DELETE",
                           "LOD DELETEALL", "PLUME 0 0 0 1 2 3 4 5 6"]),
    "scene": (0, ["DAYLIGHT 1 0.5 0", "AMBIENT 0.2", "LIGHTCOLOR 1 1 1", "LINK OBJS 0 1 VECTOR 0 1 0",
                  "UNLINK OBJS 0 1", "LINK OBJS 9 70000 VECTOR 0 1 0", "SCENEDISPLACE 1 0 0 1 0",
                  "SCENEDISPLACE 0 2 0 TAG 0 1", "FULLSCENESCALING 0 1 1 2 1", "FULLSCENESCALING 0 1 1 1 1 0 1 1",
                  "MAPPERFULLSCENESCALING 2"]),
    "shaping_clouds": (0, ["BACKUPSHAPE", "RESETSHAPE", "SHAPE 1 2 3", "RESTORESHAPE", "SHAPED 1 50 0",
                           "CLOUDS 16 16 0 255 3 1 0", "CLOUDS 1 1", "CLOUDS 5000 2"]),
    "tables": (0, ["CONVERT TO ADDED", "CONVERT TO ADDED FIRST", "CONVERT_TO_ADDED", "CONVERT TO WORLD",
                   "GETBANK 1", "GETBANK 7", "IMPORT3D CLOSE", "IMPORT3D GET box", "LOADBANK TOP", "LOADBANK CLOSE"]),
    "tessellations": (0, ["TESSELATE", "TESSELATEROUND 0.5", "TESSELATELENGTH 2", "RTPATCH", "FACES DEL",
                          "FACES TESSELATE", "NORMALIZE", "DETACH", "EXTRACT", "BROKE 99 2", "BROKEN 2"]),
    "vertices": (VERTICES, ["TAG 0 1 2", "VERTICES DUPLICATE", "VERTICES MERGE", "VERTICES SPLIT", "DOUBLE",
                            "DISPATCHVERTICES", "UNTAG 1"]),
    "selection": (0, ["SELECTBYNAMES tree", "SELECTBYNAMES", "SELECTADDEDSTRICT wall", "SELECTBYTEXTURE",
                      "SELECTBYTEXTURE 0", "SELECTADDEDBASE", "SELECTADDEDWITHOUTSCRIPT", "INVSELECTION",
                      "INVSELECTION", "XCHG 2 5", "WOS 1", "WOS 99999", "ALLWORLD", "ALLADDED", "ALLINTERIOR"]),
    "tags": (FACES | current(2), ["TAG 0 1 2", "UNTAG 1", "TAG 99999", "TAGCLOSE 3", "TAGS RESET", "SETTAG15 7",
                                 "SETTAG110 70000", "SETTAGNORMALRADIUS", "FACES SETTAGTEX 2", "SETTAGALPHA",
                                 "FACES SELECT", "VERTICES SELECT", "ALIGNX", "ALIGNMX", "ALIGNGROUND"]),
    "world": (0, ["GRID 2 2 2 50 1", "POPULATED 1 11 50 3 1", "POPULATED 1 -2 50 3 1", "FRACTAL 3 200 50 1 0 1",
                  "IMPOSTORS 1 4 50 50 10 2 0", "PROCEDURALBANK1 0 1 1 0", "RANDOMIZE", "ALPHATESS",
                  "ORIENTATION VERTICAL"]),
    "world_generation": (0, ["OEF 7", "OEF 0", "OEF -5", "OEF 1e30", "TESSELATEBUMP 2 100 0", "TESSELATEBUMP 9 -500 1",
                             "TESSELATEBUMP -1 100", "IMPOSTORS 0 100 100 100 3 1 1 0",
                             "IMPOSTORSNOUNDER 0 0 100 2000000000 40 1 1 2147483647",
                             "IMPOSTORS BANK 1 100 100 100 2 0", "IMPOSTORSNOUNDER BANK 2 -100 100 300 99 -7",
                             "VERTICALIMPOSTORS BANK 0 100 100 1e30 3 65536",
                             "VERTICALIMPOSTORSNOUNDER BANK 3 100 100 100 0 0",
                             "VERTICALSINGLEIMPOSTORS BANK 1 100 100 400 1 5",
                             "VERTICALSINGLEIMPOSTORSNOUNDER BANK 9 100 100 100 1 0"]),
    "world_generation_multiple": (MULTIPLE | ADDED, ["OEF 50", "TESSELATEBUMP 1 100 1", "IMPOSTORS 448 1 1 1 1 0 0 0",
                                                     "IMPOSTORS -1 100 100 100 1 1 0 1001"]),
}

for name, (modes, lines) in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([modes]) + "\n".join(lines).encode("latin-1"))
