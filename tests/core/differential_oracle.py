#!/usr/bin/env python3
"""Reference answers for the reader's differential test.

Reads inputs, one hex-encoded byte string per line, and writes one answer line per
input, fields separated by tabs:
  ok      <compact text, hex>  <two-space indented text, hex>
  decode  <msg>  <pos>  <lineno>  <colno>
  utf8    <characters before the first bad byte>
  constant            (NaN, Infinity or -Infinity, which JSON does not have)
  range               (a number beyond the range of a double)
  bom                 (a leading byte order mark: this oracle reads text, not bytes)
  deep                (too deep for this oracle's recursion)
The reader is made strict: no constants, no silent infinities, integers of any length.
Written text keeps non-ASCII characters; a lone surrogate is written as \\uXXXX.
"""
import json
import math
import sys

sys.set_int_max_str_digits(0)


class Constant(Exception):
    pass


class Range(Exception):
    pass


def parse_constant(name):
    raise Constant(name)


def parse_float(text):
    f = float(text)
    if math.isinf(f):
        raise Range(text)
    return f


def encode(text):
    return text.encode("utf-8", "backslashreplace").hex()


def answer(data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return "utf8\t%d" % len(data[: e.start].decode("utf-8"))
    if text.startswith("\ufeff"):
        return "bom"
    try:
        value = json.loads(text, parse_constant=parse_constant, parse_float=parse_float)
    except json.JSONDecodeError as e:
        return "decode\t%s\t%d\t%d\t%d" % (e.msg, e.pos, e.lineno, e.colno)
    except Constant:
        return "constant"
    except Range:
        return "range"
    except RecursionError:
        return "deep"
    compact = json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    indented = json.dumps(value, ensure_ascii=False, indent=2)
    return "ok\t%s\t%s" % (encode(compact), encode(indented))


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, "r", encoding="ascii") as f, open(dst, "w", encoding="utf-8", newline="\n") as out:
        for line in f:
            out.write(answer(bytes.fromhex(line.strip())) + "\n")


if __name__ == "__main__":
    main()
