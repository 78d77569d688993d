// Answers number conversions for the engine's peer tests, one line per input line:
//   s HEX        String(x)               f HEX D   x.toFixed(D)
//   e HEX [D]    x.toExponential([D])    p HEX P   x.toPrecision(P)
//   r HEX R      x.toString(R)
//   n JSON       Number(text)            F JSON    parseFloat(text)
//   i R JSON     parseInt(text, R) (R "u": no radix)
// Doubles travel as their 16 hexadecimal bit digits; NaN answers "NaN".
'use strict';
const fs = require('fs');

const buffer = new ArrayBuffer(8);
const f64 = new Float64Array(buffer);
const u32 = new Uint32Array(buffer);

function num(hex) {
    u32[1] = parseInt(hex.slice(0, 8), 16);
    u32[0] = parseInt(hex.slice(8), 16);
    return f64[0];
}

function bits(x) {
    if (Number.isNaN(x)) return 'NaN';
    f64[0] = x;
    return u32[1].toString(16).padStart(8, '0') + u32[0].toString(16).padStart(8, '0');
}

const out = [];
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
    if (line === '') continue;
    const op = line[0];
    const rest = line.slice(2);
    const parts = rest.split(' ');
    switch (op) {
    case 's': out.push(String(num(parts[0]))); break;
    case 'f': out.push(num(parts[0]).toFixed(Number(parts[1]))); break;
    case 'e': out.push(parts.length > 1 ? num(parts[0]).toExponential(Number(parts[1])) : num(parts[0]).toExponential()); break;
    case 'p': out.push(num(parts[0]).toPrecision(Number(parts[1]))); break;
    case 'r': out.push(num(parts[0]).toString(Number(parts[1]))); break;
    case 'n': out.push(bits(Number(JSON.parse(rest)))); break;
    case 'F': out.push(bits(parseFloat(JSON.parse(rest)))); break;
    case 'i': {
        const space = rest.indexOf(' ');
        const radix = rest.slice(0, space);
        const text = JSON.parse(rest.slice(space + 1));
        out.push(bits(radix === 'u' ? parseInt(text) : parseInt(text, Number(radix))));
        break;
    }
    default: throw new Error('unknown line: ' + line);
    }
}
out.push('');
process.stdout.write(out.join('\n'));
