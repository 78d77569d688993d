/*---
description: module code parses with the module goal
flags: [module]
---*/
export default 1;
