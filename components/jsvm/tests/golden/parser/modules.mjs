import 'side-effect';
import d, * as ns from 'm';
import e, { a as b, c, 'x y' as z, default as w } from 'n' assert { type: 'json' };
export let x = 1;
export default function () {}
export { a as alias, b };
export { c } from 'm';
export * from 'm';
export * as ns2 from 'm';
export async function f() {}
await import.meta.x;
