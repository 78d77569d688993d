/*---
description: with is refused in strict code only
flags: [onlyStrict]
negative:
  phase: parse
  type: SyntaxError
---*/
with (x) {}
