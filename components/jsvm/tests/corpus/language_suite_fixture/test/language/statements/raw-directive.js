/*---
description: raw code is run as written, never with a strict prologue
flags: [raw]
---*/
var yield = 1;
