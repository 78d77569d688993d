/*---
description: a legacy octal literal parses in sloppy code but not in strict code, so the test runs twice and disagrees once
---*/
var n = 010;
