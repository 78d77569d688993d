// Module parsing needs node's --experimental-vm-modules flag: without it, runs the calling
// script again with the flag on the same input, prints its output and exits.
'use strict';
const vm = require('vm');
const { execFileSync } = require('child_process');

module.exports = function withVmModules(script) {
    if (vm.SourceTextModule)
        return;
    const out = execFileSync(process.execPath, ['--no-warnings', '--experimental-vm-modules', script, process.argv[2]],
        { maxBuffer: 1 << 30 });
    process.stdout.write(out);
    process.exit(0);
};
