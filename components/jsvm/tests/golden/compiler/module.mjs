import a, { b as c } from "m";
import * as ns from "n";
import "side";
export let x = 1;
x = 2;
export function B() {}
export default 5;
export * from "m";
export * as q from "r";
export { c as d };
export { e } from "s";
