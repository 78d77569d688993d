x => x;
async x => x;
async (a, b = 1, ...c) => { 'use strict'; return a; };
([a], {b}) => a;
(a, a) => 1;
(function f(a, b) { return a + b; });
(async function* () { yield* g; await x; });
({ m() {}, get p() { return 1; }, set p(v) {}, async *g() {}, [k]() {} });
