// Reads a list of file paths, one per line, and says for each how node reads it without
// running it: "script" when it compiles as a script (or as a CommonJS function body,
// which allows a top-level return), else "module" when it compiles as a module, else
// "error" and the error's name and message separated by tabs.
'use strict';
const fs = require('fs');
const vm = require('vm');
require('./with_vm_modules')(__filename);

const paths = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
for (const path of paths) {
    if (path === '') continue;
    const source = fs.readFileSync(path, 'utf8');
    let answer = null;
    try {
        new vm.Script(source);
        answer = 'script';
    } catch (e) {
        try {
            vm.compileFunction(source, ['exports', 'require', 'module', '__filename', '__dirname']);
            answer = 'script';
        } catch (e2) {
            try {
                new vm.SourceTextModule(source);
                answer = 'module';
            } catch (e3) {
                answer = 'error\t' + e.name + '\t' + String(e.message).replace(/\n/g, '\\n');
            }
        }
    }
    out.push(answer);
}
process.stdout.write(out.join('\n') + '\n');
