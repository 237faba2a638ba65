#!/usr/bin/python3
# Seeds of the Android package fuzz harnesses. Fields are split at 0xFE bytes.
# apk_rename (fuzz/apk_rename.cpp): application, organisation, the folder's name, then file name and bytes
# pairs (odd files inside the folder). apk_fields (fuzz/apk_fields.cpp): name, organisation, start, splash and
# icon ('P' a readable PNG named by the rest, 'D' a damaged one, 'E' none, else a path), version code and name,
# orientation, then listed files (a leading 0x01 byte: a real file named by the rest).
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def fields(*parts):
    return b"\xfe".join(parts)


def write(name, seeds):
    out = os.path.join(HERE, "corpus", name)
    os.makedirs(out, exist_ok=True)
    for key, data in seeds.items():
        with open(os.path.join(out, key), "wb") as f:
            f.write(data)


write("apk_rename", {
    "plain": fields(b"MyGame", b"Acme", b"QELPlayerBuild", b"a.txt", b"package com.Company.QELPlayerBuild;\n",
                    b"b.bin", b"\x00QELPlayerBuild\x00Company\x00"),
    "activity": fields(b"Space", b"Studio", b"QELPlayerBuild", b"QELPlayerBuildActivity.smali",
                       b".class Lcom/Company/QELPlayerBuild/QELPlayerBuildActivity;"),
    "company_build": fields(b"X", b"Org", b"kept", b"CompanyQELPlayerBuild", b"CompanyQELPlayerBuildCompany"),
    "app_holds_placeholder": fields(b"QELPlayerBuildX", b"CompanyY", b"QELPlayerBuild", b"QELPlayerBuild.txt",
                                    b"QELPlayerBuildQELPlayerBuild Company"),
    "near_misses": fields(b"A", b"B", b"QELPlayerBuil", b"QELPlayerBuil", b"Compan QELPlayerBuil Comp",
                          b"x", b"QQELPlayerBuildd CCompanyy"),
    "long_name": fields(b"A" * 64, b"B" * 64, b"sub", b"QELPlayerBuild" * 7, b"short", b"n", b"QELPlayerBuild" * 50),
    "collide": fields(b"Game", b"Org", b"Game", b"QELPlayerBuild.txt", b"one", b"Game.txt", b"two"),
    "empty": b"",
})

write("apk_fields", {
    "good": fields(b"MyGame", b"Acme", b"level1", b"", b"", b"3", b"1.0", b"\x01", b"\x01level1.qel",
                   b"\x01data.bin"),
    "splash_icon": fields(b"Game", b"Org", b"", b"Psplash", b"Picon", b"12", b"2.1 beta", b"\x00",
                          b"\x01scene.QEL"),
    "damaged_icon": fields(b"Game", b"Org", b"s", b"", b"Dicon", b"1", b"v", b"\x01", b"\x01s.qel"),
    "dot_name": fields(b"my.game", b"Acme", b"level1", b"", b"", b"1", b"1", b"\x01", b"\x01level1.qel"),
    "quote_version": fields(b"Game", b"Org", b"level1", b"", b"", b"1", b"1'0", b"\x01", b"\x01level1.qel"),
    "start_line": fields(b"Game", b"Org", b"level1\r\nx", b"", b"", b"1", b"1", b"\x01"),
    "start_quote": fields(b"Game", b"Org", b"lev\"el'1", b"", b"", b"1", b"1", b"\x01", b"\x01level1.qel"),
    "splash_name_line": fields(b"Game", b"Org", b"level1", b"Psp\nlash", b"", b"1", b"1", b"\x01"),
    "parent": fields(b"Game", b"Org", b"../x", b"", b"", b"1", b"1", b"\x01"),
    "missing_file": fields(b"Game", b"Org", b"level1", b"", b"", b"x", b"1", b"\x01", b"/nowhere/level1.qel"),
    "long_vname": fields(b"Game", b"Org", b"level1", b"", b"", b"1", b"v" * 64, b"\x01"),
    "empty": b"",
})
