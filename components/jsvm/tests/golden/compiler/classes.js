class A extends B {
  #x = 1;
  [k] = 2;
  static s = 3;
  static #p() {}
  #m() {}
  get g() { return this.#x; }
  constructor(a) { super(a); }
  static { var t = A; }
}
class C {}
