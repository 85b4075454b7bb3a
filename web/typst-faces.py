#!/usr/bin/python3
# Copies the Libertinus Serif faces out of the program's typesetter (npm's
# Typst compiler for Node.js, which carries them in its binary), so that the
# page sets its booklets in the very faces the program's booklets embed.
#   web/typst-faces.py BINARY OUTDIR NAME...   (PostScript names)
import io
import re
import struct
import sys

from fontTools.ttLib import TTFont

binary, outdir, wanted = sys.argv[1], sys.argv[2], set(sys.argv[3:])
data = open(binary, 'rb').read()
for match in re.finditer(rb'OTTO|\x00\x01\x00\x00', data):
    start = match.start()
    tables = struct.unpack('>H', data[start + 4:start + 6])[0]
    if not 5 <= tables <= 40:
        continue
    end, tags = 0, []
    for i in range(tables):
        tag, _, offset, length = struct.unpack('>4sIII', data[start + 12 + 16 * i:start + 28 + 16 * i])
        if not all(32 <= c < 127 for c in tag) or offset > len(data):
            break
        tags.append(tag)
        end = max(end, offset + length)
    else:
        if b'name' not in tags or b'cmap' not in tags:
            continue
        font = data[start:start + end]
        try:
            name = TTFont(io.BytesIO(font))['name'].getDebugName(6)
        except Exception:
            continue
        if name in wanted:
            open(f'{outdir}/{name}.otf', 'wb').write(font)
            wanted.discard(name)
if wanted:
    sys.exit(f'typst-faces: not found in {binary}: {" ".join(sorted(wanted))}')
