#!/usr/bin/env python3
"""The yardstick for entries_bench: a straightforward script that templates the same
default entry pair (client record and server entry, GBK bytes) and reports pairs per
second. With --print it writes the pair instead, to compare with the tool's bytes.

    bench/entries_anchor.py [seconds] [--print]
"""
import re
import sys
import time


def gbk(text):
    return text.encode("gbk")


RECORD = gbk(
    "\r\n\t[【ID】] = {"
    "\r\n\t\tunidentifiedDiSPlayName = \"【名称】\","
    "\r\n\t\tunidentifiedResourceName = \"【模型】\","
    "\r\n\t\tunidentifiedDescriptionName = {},"
    "\r\n\t\tidentifiedDiSPlayName = \"【名称】\","
    "\r\n\t\tidentifiedResourceName = \"【模型】\","
    "\r\n\t\tidentifiedDescriptionName = {【说明信息】\r\n\t\t},"
    "\r\n\t\tslotCount = 【卡槽数量】,"
    "\r\n\t\tClassNum = 【View】\r\n\t},")
HEADER = (b"\r\n  - Id: [ID]\r\n    AegisName: [AegiName]"
          b"\r\n    Name: \"[Name]\"\r\n    Type: [Typd]")
PLACEHOLDER = re.compile(rb"\[.*?\]")

FORM = {
    "id": b"2000001",
    "name": gbk("测试道具"),
    "model": gbk("荤苞"),
    "slots": b"1",
    "view": b"0",
    "weight": b"0",
    "type": gbk("Armor|防具"),
    "location": gbk("Head_Top|头上"),
    "buy": b"10000",
    "armor_level": b"1",
    "delay": b"100",
    "description": gbk("简朴美丽的发冠.\r\nMaxHP +1000\r\nMaxSP +1000"),
    "script": b"    Script: |\r\n      bonus bMaxHP,1000;\r\n      bonus bMaxSP,1000;\r\n",
}


def lua_escape(text):
    return (text.replace(b"\\", b"\\\\").replace(b"\"", b"\\\"")
            .replace(b"\r", b"\\r").replace(b"\n", b"\\n"))


def client_entry(form):
    code, label = form["type"].split(b"|")
    lines = [(b"\"", line) for line in form["description"].split(b"\r\n") if line]
    lines.append((gbk("\"系    类："), label))
    lines.append((gbk("\"装    备："), form["location"].split(b"|")[1]))
    description = b"".join(b"\r\n\t\t\t" + prefix + lua_escape(value) + b"\","
                           for prefix, value in lines)
    description += gbk("\r\n\t\t\t\"重    量: ^777777") + form["weight"] + b"^000000\","
    out = RECORD.replace(gbk("【ID】"), form["id"])
    out = out.replace(gbk("【名称】"), form["name"])
    out = out.replace(gbk("【模型】"), form["model"])
    out = out.replace(gbk("【卡槽数量】"), form["slots"])
    out = out.replace(gbk("【View】"), form["view"])
    return out.replace(gbk("【说明信息】"), description)


def fill(line, value):
    return PLACEHOLDER.sub(lambda _: value, line)


def server_entry(form):
    out = HEADER.replace(b"[ID]", form["id"]).replace(b"[AegiName]", b"qv" + form["id"])
    out = out.replace(b"[Name]", form["name"]).replace(b"[Typd]", form["type"].split(b"|")[0])
    out += fill(b"\r\n    Buy: [Buy]", form["buy"])
    out += fill(b"\r\n    Slots: [Slots]", form["slots"])
    out += b"\r\n    Locations:\r\n      " + form["location"].split(b"|")[0] + b": true"
    out += fill(b"\r\n    ArmorLevel: [ArmorLevel]", form["armor_level"])
    out += fill(b"\r\n    Refineable: [Refineable]", b"true")
    out += fill(b"\r\n    Delay:\r\n      Duration: [Duration]", form["delay"])
    return out + b"\r\n" + form["script"]


def main():
    args = [a for a in sys.argv[1:] if a != "--print"]
    if "--print" in sys.argv:
        sys.stdout.buffer.write(client_entry(FORM) + server_entry(FORM))
        return
    seconds = float(args[0]) if args else 1.0
    pairs = 0
    start = time.process_time()
    while time.process_time() - start < seconds:
        for _ in range(1000):
            client_entry(FORM)
            server_entry(FORM)
        pairs += 1000
    print(f"{pairs / (time.process_time() - start):.0f}")


if __name__ == "__main__":
    main()
