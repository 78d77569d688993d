/*---
description: with parses in sloppy code
flags: [noStrict]
---*/
with (x) {}
