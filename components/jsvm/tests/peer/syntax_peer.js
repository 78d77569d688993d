// Parses each input line, a JSON object {"source": text, "module": bool}, as a script
// or a module without running it, and prints one line per input: "ok", or the error's
// name and message separated by a tab (line breaks in the message written as \n).
'use strict';
const fs = require('fs');
const vm = require('vm');
const { execFileSync } = require('child_process');

if (!vm.SourceTextModule) {
    // Module parsing needs the flag: run again with it.
    const out = execFileSync(process.execPath, ['--no-warnings', '--experimental-vm-modules', __filename, process.argv[2]],
        { maxBuffer: 1 << 30 });
    process.stdout.write(out);
    process.exit(0);
}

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
