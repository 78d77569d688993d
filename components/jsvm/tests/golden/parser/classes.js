class A extends B {
  #p = 1;
  static s;
  static { this.s = 2; }
  constructor(a) { super(a); }
  get x() { return this.#p; }
  set x(v) { this.#p = v; }
  static async *gen() {}
  #m() { return #p in this; }
  'quoted'() {}
  [computed] = 3;
}
x = class {};
