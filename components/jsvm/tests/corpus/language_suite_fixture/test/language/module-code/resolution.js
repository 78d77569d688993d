/*---
description: a resolution negative test must parse
flags: [module]
negative:
  phase: resolution
  type: SyntaxError
---*/
import x from './missing_FIXTURE.js';
