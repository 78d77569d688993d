// Answers BigInt operations for the engine's peer tests, one line per input line:
//   o X Y S E R   x+y x-y x*y x/y x%y x&y x|y x^y x**E x>>S in hexadecimal, then
//                 x.toString(R), space-separated ("-" for / and % by zero)
//   p TEXT        BigInt(TEXT) in decimal ("error" when it throws)
// Operands X and Y are hexadecimal with an optional leading "-".
'use strict';
const fs = require('fs');

function big(hex) {
    return hex[0] === '-' ? -BigInt('0x' + hex.slice(1)) : BigInt('0x' + hex);
}

const out = [];
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
    if (line === '') continue;
    const parts = line.split(' ');
    if (parts[0] === 'p') {
        try {
            out.push(String(BigInt(parts[1])));
        } catch (e) {
            out.push('error');
        }
        continue;
    }
    const x = big(parts[1]);
    const y = big(parts[2]);
    const shift = BigInt(parts[3]);
    const exponent = BigInt(parts[4]);
    const radix = Number(parts[5]);
    const zero = y === 0n;
    const results = [x + y, x - y, x * y, zero ? '-' : x / y, zero ? '-' : x % y, x & y, x | y, x ^ y, x ** exponent, x >> shift];
    out.push(results.map((v) => (typeof v === 'bigint' ? v.toString(16) : v)).join(' ') + ' ' + x.toString(radix));
}
out.push('');
process.stdout.write(out.join('\n'));
