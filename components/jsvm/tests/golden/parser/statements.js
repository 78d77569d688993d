var a = 1, [b] = c;
let d;
const { e } = f;
if (a) b; else if (c) d; else e;
for (let i = 0; i < n; i++) continue;
for (const k in o) break;
for (a.b of c);
for (x in y in z);
while (a) { break; }
do a; while (b)
outer: for (;;) { inner: for (;;) { continue outer; } }
switch (x) { case 1: a; default: b; }
try { a } catch ({ message }) { b } finally { c }
try {} catch {}
throw new Error("x");
function f() { return; }
label: { break label; }
;
debugger;
with (o) p;
