// Parses each input line, a JSON object {"source": text, "module": bool}, as a script
// or a module without running it, and prints one line per input: "ok", or the error's
// name and message separated by a tab (line breaks in the message written as \n).
'use strict';
const fs = require('fs');
const vm = require('vm');
require('./with_vm_modules')(__filename);

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
for (const line of lines) {
    if (line === '') continue;
    const input = JSON.parse(line);
    try {
        if (input.module)
            new vm.SourceTextModule(input.source);
        else
            new vm.Script(input.source);
        out.push('ok');
    } catch (e) {
        out.push(e.name + '\t' + String(e.message).replace(/\n/g, '\\n'));
    }
}
process.stdout.write(out.join('\n') + '\n');
