/*---
description: a plain statement parses in sloppy and strict code
---*/
var x = 1;
