/*---
description: a runtime negative test must parse
negative:
  phase: runtime
  type: TypeError
---*/
null.x;
